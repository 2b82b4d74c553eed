// Box-drawing pieces by their shape, read from their Unicode names, so that a
// piece one chart lacks can be drawn with the piece of the same shape that the
// other chart has (GB 2312 has light and heavy lines, BIG5 light and double).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace gen_gb2big {

enum class Weight : unsigned char { kNone, kLight, kHeavy, kDouble };

struct BoxPiece {
  std::array<Weight, 4> arms{};  // up, down, left, right
  bool solid = true;             // not dashed, rounded or diagonal
  bool operator<(const BoxPiece& other) const {
    return std::tie(arms, solid) < std::tie(other.arms, other.solid);
  }
};

// "BOX DRAWINGS DOWN LIGHT AND RIGHT HEAVY" and the like; nullopt for names of
// other characters and for diagonals.
std::optional<BoxPiece> parse_box_piece(const std::string& name);

// The same shape with every arm of weight from drawn in weight to.
BoxPiece reweigh(BoxPiece piece, Weight from, Weight to);
// The same shape in light solid lines.
BoxPiece light(BoxPiece piece);

// The solid pieces that Unicode names, by shape.
using BoxPieces = std::map<BoxPiece, char32_t>;
BoxPieces solid_pieces(const std::map<char32_t, std::string>& names);

}  // namespace gen_gb2big
