/*
 * Keeps paragraph pointers in chunks that are copied on the first write after publishing.
 * Single-entry changes go through writable, which replaces a published chunk by a private copy.
 * Inserting and erasing flatten the list and rebuild it, because every chunk but the last must
 * stay full for the index arithmetic to hold.
 */
#include "text_layout/engine/paragraph_list.h"

#include <algorithm>

namespace tessary::text_layout {

std::vector<SharedParagraphLayout>& ParagraphList::writable(std::size_t chunk) {
  Chunk& entry = chunks_[chunk];
  if (entry.published) {
    entry.entries = std::make_shared<std::vector<SharedParagraphLayout>>(*entry.entries);
    entry.published = false;
  }
  return *entry.entries;
}

// The index must be below size(); it is not checked. Index 300 is entry 44 of chunk 2.
void ParagraphList::set(std::size_t index, SharedParagraphLayout paragraph) {
  writable(index / CHUNK_SIZE)[index % CHUNK_SIZE] = std::move(paragraph);
}

void ParagraphList::push_back(SharedParagraphLayout paragraph) {
  if (size_ % CHUNK_SIZE == 0) {
    chunks_.push_back({std::make_shared<std::vector<SharedParagraphLayout>>(), false});
    chunks_.back().entries->reserve(CHUNK_SIZE);
  }
  // A partly filled last chunk may have been published, so appending also goes through writable.
  writable(chunks_.size() - 1).push_back(std::move(paragraph));
  ++size_;
}

void ParagraphList::assign(std::size_t count) {
  chunks_.clear();
  size_ = 0;
  for (std::size_t index = 0; index < count; ++index) push_back(nullptr);
}

// Leaves null entries behind in the chunks it moves from, so the caller must follow it with
// rebuild.
std::vector<SharedParagraphLayout> ParagraphList::flatten() {
  std::vector<SharedParagraphLayout> entries;
  entries.reserve(size_);
  for (Chunk& chunk : chunks_) {
    // An unpublished chunk is this list's alone: its entries can be moved.
    if (chunk.published) {
      entries.insert(entries.end(), chunk.entries->begin(), chunk.entries->end());
    } else {
      std::move(chunk.entries->begin(), chunk.entries->end(), std::back_inserter(entries));
    }
  }
  return entries;
}

void ParagraphList::rebuild(std::vector<SharedParagraphLayout> entries) {
  chunks_.clear();
  size_ = 0;
  for (SharedParagraphLayout& entry : entries) push_back(std::move(entry));
}

void ParagraphList::insert_empty(std::size_t index, std::size_t count) {
  std::vector<SharedParagraphLayout> entries = flatten();
  // An index past the end appends.
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(std::min(index, entries.size())), count, nullptr);
  rebuild(std::move(entries));
}

void ParagraphList::erase(std::size_t index, std::size_t count) {
  std::vector<SharedParagraphLayout> entries = flatten();
  index = std::min(index, entries.size());
  // Limited after the index, so the subtraction cannot wrap. With 10 entries, index 8 and count 5
  // erase 2.
  count = std::min(count, entries.size() - index);
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index),
                entries.begin() + static_cast<std::ptrdiff_t>(index + count));
  rebuild(std::move(entries));
}

ParagraphList ParagraphList::publish() {
  // Marked before the copy is made, so both lists carry the flag and either one copies a chunk
  // before writing to it.
  for (Chunk& chunk : chunks_) chunk.published = true;
  return *this;
}

}  // namespace tessary::text_layout
