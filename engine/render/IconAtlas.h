#pragma once
// The UI's pictures, drawn by our own code into one RGBA atlas: plates
// (disc, ring, panel, frame), the controls' symbols (pause bars, play
// triangle, next arrow, speaker on and off, vibration on and off, balls,
// lock, privacy "i", restart arrow, quit cross) and, added by the game at
// load, a round ball picture per skin in that skin's colours. Each picture
// is a 128-pixel cell shaded from distance functions, so edges are smooth
// at any size it is drawn. CPU only: the HUD renderer uploads the pixels
// again whenever `version` changes. A scene service, so the game can add
// its skins' pictures.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// Where one picture lies in the atlas.
struct Icon {
  int x = 0, y = 0;  ///< top-left pixel of the cell
  int size = 0;      ///< cell side in pixels
  /// For stretched pictures (panels): pixels at each edge kept unstretched;
  /// 0 for pictures that scale as a whole.
  int border = 0;
};

/// The atlas of UI pictures.
class IconAtlas {
 public:
  static constexpr int kCell = 128;
  static constexpr int kColumns = 8;
  static constexpr int kRows = 4;                  // 32 cells: the built-in pictures and the skins
  static constexpr int kSize = kCell * kColumns;   // width in pixels
  static constexpr int kHeight = kCell * kRows;    // height in pixels

  /// Draws the built-in pictures.
  IconAtlas();

  /// The picture of that name, or null.
  const Icon* Find(std::string_view name) const;
  /// Adds (or redraws) a round ball picture: a shaded ball of `ball`'s
  /// colour in a ring of `trail`'s colour with a spark of `spark`'s colour.
  /// False (and nothing drawn) when the atlas is full.
  bool AddBall(const std::string& name, const Color& ball, const Color& trail, const Color& spark);

  /// The names of all pictures, sorted.
  std::vector<std::string> Names() const;
  int width() const { return kSize; }
  int height() const { return kHeight; }
  /// Four bytes (RGBA, premultiplied alpha) per pixel, top row first; empty
  /// after ReleasePixels until the next AddBall.
  const std::vector<uint8_t>& pixels() const { return _pixels; }
  /// Frees the pixels once the GPU holds them (two megabytes the process
  /// need not keep). A later AddBall paints every picture again, in the same
  /// cells, and counts a new version.
  void ReleasePixels();
  /// Paints every picture again after ReleasePixels (nothing otherwise).
  void Restore();
  /// Counts the changes of the pixels.
  unsigned version() const { return _version; }
  /// The middle of a fully white cell, for plain rectangles (pixels).
  float whiteX() const { return static_cast<float>(_white.x + kCell / 2); }
  float whiteY() const { return static_cast<float>(_white.y + kCell / 2); }
  /// The colour at a pixel, premultiplied (tests).
  Color PixelAt(int x, int y) const;

 private:
  struct Ball {
    std::string name;
    Color ball, trail, spark;
  };
  Icon& NewCell(const std::string& name, int border);
  void PaintBuiltIns();
  bool PaintBall(const Ball& b);

  std::vector<uint8_t> _pixels;
  std::map<std::string, Icon, std::less<>> _icons;
  Icon _white;
  int _cells = 0;
  unsigned _version = 1;
  std::vector<Ball> _balls;  // every ball added, to paint again after a release
  bool _released = false;
};

}  // namespace engine
