#pragma once
// The UI's pictures, drawn by our own code into one RGBA atlas: plates
// (disc, ring, panel, frame), the controls' symbols (pause bars, play
// triangle, next arrow, speaker on and off, vibration on and off, balls,
// lock, privacy "i", restart arrow, quit cross) and, added by the game at
// load, a round ball picture per skin in that skin's colours. Each picture
// is a 128-pixel cell shaded from distance functions, so edges are smooth
// at any size it is drawn. An atlas painted as drawn paints each picture
// the first time it is looked up, so a start-up paints only what its first
// screen shows. CPU only: the HUD renderer uploads the pictures painted
// since its last upload whenever `version` changes. A scene service, so the
// game can add its skins' pictures.

#include <cstdint>
#include <functional>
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

  /// When the pictures are painted: as they are added, or the first time each is looked up.
  enum class Painting { Now, AsDrawn };

  /// Places the built-in pictures (and paints them, unless `painting` is AsDrawn).
  explicit IconAtlas(Painting painting = Painting::Now);

  /// The picture of that name, or null; painted now if it was not yet.
  const Icon* Find(std::string_view name) const;
  /// Adds (or redraws) a round ball picture: a shaded ball of `ball`'s
  /// colour in a ring of `trail`'s colour with a spark of `spark`'s colour.
  /// False (and nothing drawn) when the atlas is full.
  bool AddBall(const std::string& name, const Color& ball, const Color& trail, const Color& spark);
  /// The cells painted since `taker` (a texture) last took them, into
  /// `cells`; false when another taker took them since, so `taker` needs
  /// every picture (Restore, then all the pixels).
  bool TakeFresh(const void* taker, std::vector<const Icon*>& cells);

  /// The names of all pictures, sorted.
  std::vector<std::string> Names() const;
  int width() const { return kSize; }
  int height() const { return kHeight; }
  /// Four bytes (RGBA, premultiplied alpha) per pixel, top row first (a
  /// picture not yet painted is clear); empty after ReleasePixels until a
  /// picture is painted again.
  const std::vector<uint8_t>& pixels() const { return _pixels; }
  /// Frees the pixels once the GPU holds them (two megabytes the process
  /// need not keep). A later AddBall (or, painted as drawn, the first look-up
  /// of a picture) paints again and counts a new version.
  void ReleasePixels();
  /// Paints every picture painted so far again after ReleasePixels (nothing
  /// otherwise), in the same cells: for a texture that needs them all.
  void Restore();
  /// Counts the changes of the pixels.
  unsigned version() const { return _version; }
  /// The middle of a fully white cell, for plain rectangles (pixels).
  float whiteX() const { return static_cast<float>(_white.x + kCell / 2); }
  float whiteY() const { return static_cast<float>(_white.y + kCell / 2); }
  /// The colour at a pixel, premultiplied (tests).
  Color PixelAt(int x, int y) const;

 private:
  /// Paints one cell of `pixels` (the atlas's).
  using Recipe = std::function<void(std::vector<uint8_t>& pixels, const Icon& cell)>;
  struct Ball {
    Color ball, trail, spark;
  };
  // A placed picture, its recipe and whether its pixels are painted.
  struct Cell {
    Icon icon;
    Recipe paint;
    bool painted = false;
  };
  Icon& NewCell(const std::string& name, int border);
  void AddCell(const std::string& name, int border, Recipe paint);
  void AddBuiltIns();
  void PaintCell(Cell& cell) const;
  static void PaintBall(std::vector<uint8_t>& pixels, const Icon& cell, const Ball& b);
  template <class F>
  friend Recipe Paints(F paint);

  // (Painting on look-up changes what is painted, not what the atlas shows.)
  mutable std::vector<uint8_t> _pixels;
  mutable std::map<std::string, Cell, std::less<>> _icons;
  mutable std::vector<const Icon*> _fresh;
  const void* _freshTaker = nullptr;
  mutable unsigned _version = 1;
  Icon _white;
  int _cells = 0;
  Painting _painting = Painting::Now;
  bool _released = false;
};

}  // namespace engine
