#pragma once

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace server {

// The scores of one collection as an order-statistic tree (a red-black tree whose nodes know the
// size of their subtree): how many scores are higher than a given one, in O(log n), at any number
// of documents. Each document has one score, which only rises.
class ScoreBoard {
 public:
  // Takes the document's score when it is higher than the one held (or none is).
  void raise(std::string_view id, std::int32_t score);
  // How many documents have a higher score.
  std::size_t higherThan(std::int32_t score) const;
  std::size_t size() const { return byId_.size(); }

 private:
  // Highest score first; a document's own number keeps equal scores apart.
  using Key = std::pair<std::int32_t, std::uint32_t>;
  using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::greater<Key>, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;

  struct Held {
    std::int32_t score;
    std::uint32_t number;
  };
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };

  Tree tree_;
  std::unordered_map<std::string, Held, IdHash, std::equal_to<>> byId_;
  std::uint32_t nextNumber_ = 0;
};

}  // namespace server
