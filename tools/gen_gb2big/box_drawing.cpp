#include "box_drawing.h"

#include <sstream>
#include <vector>

namespace gen_gb2big {
namespace {

constexpr const char* kPrefix = "BOX DRAWINGS ";

std::optional<Weight> weight_of(const std::string& word) {
  if (word == "LIGHT" || word == "SINGLE") return Weight::kLight;
  if (word == "HEAVY") return Weight::kHeavy;
  if (word == "DOUBLE") return Weight::kDouble;
  return std::nullopt;
}

// The arms a direction word names: up, down, left, right.
std::vector<int> arms_of(const std::string& word) {
  if (word == "UP") return {0};
  if (word == "DOWN") return {1};
  if (word == "LEFT") return {2};
  if (word == "RIGHT") return {3};
  if (word == "VERTICAL") return {0, 1};
  if (word == "HORIZONTAL") return {2, 3};
  return {};
}

}  // namespace

// A weight before direction words ("HEAVY DOWN AND RIGHT") holds for the
// words after it; a weight after them ("DOWN LIGHT AND RIGHT HEAVY") for the
// words since the last weight.
std::optional<BoxPiece> parse_box_piece(const std::string& name) {
  if (name.compare(0, std::char_traits<char>::length(kPrefix), kPrefix) != 0) return std::nullopt;
  std::istringstream in(name.substr(std::char_traits<char>::length(kPrefix)));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  BoxPiece piece;
  std::optional<Weight> before;
  std::vector<int> pending;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool dash = i + 1 < words.size() && words[i + 1] == "DASH";
    if (word == "AND") continue;
    if (word == "DASH" || word == "ARC" || dash) {  // "TRIPLE DASH", "DOUBLE DASH", "ARC"
      piece.solid = false;
      continue;
    }
    if (const auto weight = weight_of(word)) {
      if (pending.empty()) {
        before = weight;
      } else {
        for (const int arm : pending) piece.arms[static_cast<std::size_t>(arm)] = *weight;
        pending.clear();
      }
      continue;
    }
    const std::vector<int> arms = arms_of(word);
    if (arms.empty()) return std::nullopt;  // DIAGONAL and other words
    for (const int arm : arms) {
      if (before)
        piece.arms[static_cast<std::size_t>(arm)] = *before;
      else
        pending.push_back(arm);
    }
  }
  if (!pending.empty()) return std::nullopt;
  for (const Weight arm : piece.arms)
    if (arm != Weight::kNone) return piece;
  return std::nullopt;
}

BoxPiece reweigh(BoxPiece piece, Weight from, Weight to) {
  for (Weight& arm : piece.arms)
    if (arm == from) arm = to;
  return piece;
}

BoxPiece light(BoxPiece piece) {
  for (Weight& arm : piece.arms)
    if (arm != Weight::kNone) arm = Weight::kLight;
  piece.solid = true;
  return piece;
}

BoxPieces solid_pieces(const std::map<char32_t, std::string>& names) {
  BoxPieces pieces;
  for (const auto& [c, name] : names)
    if (const auto piece = parse_box_piece(name); piece && piece->solid) pieces.emplace(*piece, c);
  return pieces;
}

}  // namespace gen_gb2big
