#pragma once
// The paragraphs of a layout, in chunks shared between successive layouts:
// a new layout copies one pointer per chunk, not one per paragraph, and an
// edit copies only the chunk it changes. With thousands of paragraphs the
// reference counting of a flat list alone would cost more than laying out
// the paragraph that was typed into.

#include <cstddef>
#include <memory>
#include <vector>

namespace tessary::text_layout {

struct ParagraphLayout;
using SharedParagraphLayout = std::shared_ptr<const ParagraphLayout>;

class ParagraphList {
 public:
  static constexpr std::size_t CHUNK_SIZE = 128;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const SharedParagraphLayout& operator[](std::size_t index) const {
    return (*chunks_[index / CHUNK_SIZE].entries)[index % CHUNK_SIZE];
  }

  // Changes of the engine's own list. A chunk that a published copy shares
  // is copied first, so a published list never changes.
  void set(std::size_t index, SharedParagraphLayout paragraph);
  void push_back(SharedParagraphLayout paragraph);
  void assign(std::size_t count);  // `count` empty entries
  void insert_empty(std::size_t index, std::size_t count);
  void erase(std::size_t index, std::size_t count);

  // A copy to publish: it shares every chunk, which this list will copy
  // before changing it.
  ParagraphList publish();

  class const_iterator {
   public:
    const_iterator(const ParagraphList* list, std::size_t index) : list_(list), index_(index) {}
    const SharedParagraphLayout& operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const ParagraphList* list_;
    std::size_t index_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

 private:
  struct Chunk {
    std::shared_ptr<std::vector<SharedParagraphLayout>> entries;
    bool published = false;
  };
  std::vector<SharedParagraphLayout>& writable(std::size_t chunk);
  std::vector<SharedParagraphLayout> flatten();
  void rebuild(std::vector<SharedParagraphLayout> entries);

  std::vector<Chunk> chunks_;
  std::size_t size_ = 0;
};

}  // namespace tessary::text_layout
