#pragma once
// The game as a browser page: the page's animation frames play it, one frame
// each, and the page's life (a hidden tab) reaches the game as the desktop
// window's minimising does.

#include <functional>

namespace gyrel::app {

class GameSession;

namespace BrowserPage {

/// Follows the page's visibility for `session`: a hidden tab sends the game
/// to the background (a run in play pauses, the sound is silenced); coming
/// back returns it, and the pause screen waits for a touch.
void Attach(GameSession& session);
/// Plays `frame` from each animation frame of the page until it returns
/// false; returns at once (the browser owns the loop). `afterShown`, if
/// given, runs after each of those frames once the browser has finished its
/// own frame (its layout, paint and the canvas handed to the screen), before
/// the next animation frame.
void PlayFrames(std::function<bool()> frame, std::function<void()> afterShown = {});

}  // namespace BrowserPage

}  // namespace gyrel::app
