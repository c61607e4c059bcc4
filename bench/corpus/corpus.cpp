/*
 * Writes Markdown prose from a seed. One SplitMix is passed by reference through all the steps, so
 * adding, removing or reordering a single draw changes the text after it. The append functions add
 * to one output string and one running word count, and generate_novel fills each chapter until
 * that count reaches the chapter's end. generate_document_of_size asks generate_novel for a
 * surplus and cuts it down.
 */
#include "corpus/corpus.h"

#include <array>
#include <string_view>

namespace tessary::corpus {
namespace {

// A small generator of our own so that the corpus is the same on every
// standard library (std distributions are not portable).
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state moves by a fixed step and wraps at 64 bits; the mixing works on a copy. A seed of
    // zero is therefore as good as any other.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // From 0 to bound - 1; bound must not be zero.
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
  bool chance(std::size_t one_in) { return below(one_in) == 0; }

 private:
  std::uint64_t state_;
};

// Words are drawn by index with equal chance, so changing the order or the number of entries
// changes the corpus. The last eight hold letters of more than one byte: about one word in twelve.
constexpr std::array<std::string_view, 96> kWords = {
    "the",     "and",     "of",      "to",      "a",        "in",      "was",     "she",
    "he",      "that",    "it",      "her",     "his",      "with",    "for",     "had",
    "on",      "at",      "as",      "but",     "not",      "they",    "from",    "into",
    "light",   "window",  "river",   "morning", "letter",   "silence", "garden",  "winter",
    "voice",   "shadow",  "harbour", "memory",  "kitchen",  "stairs",  "candle",  "evening",
    "walked",  "turned",  "waited",  "watched", "listened", "folded",  "carried", "remembered",
    "slowly",  "quietly", "almost",  "never",   "already",  "perhaps", "again",   "somewhere",
    "old",     "cold",    "narrow",  "bright",  "heavy",    "distant", "small",   "familiar",
    "door",    "table",   "road",    "train",   "coat",     "hands",   "eyes",    "breath",
    "Marta",   "Elias",   "Johanna", "Tomas",   "Ines",     "Aurelio", "Greta",   "Noor",
    "could",   "would",   "there",   "where",   "before",   "after",   "under",   "between",
    "naïve",   "café",    "façade",  "déjà",    "über",     "Ørsted",  "señora",  "fiancée",
};

std::string_view word(SplitMix& random) { return kWords[random.below(kWords.size())]; }

// One sentence of 6 to 19 words, sometimes with emphasis or a link.
void append_sentence(SplitMix& random, std::string& out, std::size_t& words) {
  std::size_t count = 6 + random.below(14);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    std::string_view w = word(random);
    // Only a first byte from a to z is raised, so "the" becomes "The", while "über", which starts
    // with a multi-byte letter, is left as it is.
    if (i == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z') {
      out += static_cast<char>(w[0] - 'a' + 'A');
      out += w.substr(1);
    } else if (i > 0 && random.chance(45)) {
      // Emphasis: mostly italic, some bold, a few highlights and struck words.
      std::size_t kind = random.below(10);
      // Of ten kinds, 0 to 5 are italic, 6 to 8 bold and 9 struck; half of the struck ones then
      // become highlights.
      std::string_view marker = kind < 6 ? "*" : kind < 9 ? "**" : "~~";
      if (kind == 9 && random.chance(2)) marker = "==";
      out += marker;
      out += w;
      out += marker;
    } else if (i > 0 && random.chance(1400)) {
      out += '[';
      out += w;
      out += "](https://example.org/";
      out += w;
      out += ')';
    } else {
      out += w;
    }
    ++words;
  }
  static constexpr std::array<std::string_view, 6> kEnds = {".", ".", ".", "?", "!", "…"};
  out += kEnds[random.below(kEnds.size())];
}

void append_paragraph(SplitMix& random, std::string& out, std::size_t& words) {
  std::size_t sentences = 1 + random.below(2);
  for (std::size_t i = 0; i < sentences; ++i) {
    if (i > 0) out += ' ';
    append_sentence(random, out, words);
  }
  out += "\n\n";
}

void append_structure_block(SplitMix& random, std::string& out, std::size_t& words, std::size_t kind) {
  switch (kind) {
    case 0:  // a list
      // The number of items is drawn once, in the loop's initializer; in the condition it would be
      // drawn again on each pass.
      for (std::size_t i = 0, n = 3 + random.below(4); i < n; ++i) {
        out += "- ";
        append_sentence(random, out, words);
        out += '\n';
      }
      out += '\n';
      break;
    case 1:  // an ordered list
      for (std::size_t i = 0, n = 2 + random.below(4); i < n; ++i) {
        out += std::to_string(i + 1) + ". ";
        append_sentence(random, out, words);
        out += '\n';
      }
      out += '\n';
      break;
    case 2:  // a quote
      out += "> ";
      append_sentence(random, out, words);
      out += "\n\n";
      break;
    default:  // a code block
      out += "```text\n";
      for (std::size_t i = 0, n = 2 + random.below(3); i < n; ++i) {
        out += "line ";
        out += word(random);
        out += " = ";
        out += std::to_string(random.below(1000));
        out += '\n';
        // Only the random word of a code line is counted.
        ++words;
      }
      out += "```\n\n";
      break;
  }
}

}  // namespace

std::string generate_novel(const CorpusOptions& options) {
  SplitMix random(options.seed);
  std::string out;
  out.reserve(options.words * 7);
  std::size_t words = 0;
  // No chapters is taken as one, which also keeps the division below from dividing by zero.
  const std::size_t chapters = options.chapters == 0 ? 1 : options.chapters;
  const std::size_t words_per_chapter = options.words / chapters;
  out += "# The Distant Harbour\n\n";
  for (std::size_t chapter = 0; chapter < chapters; ++chapter) {
    out += "## Chapter " + std::to_string(chapter + 1) + "\n\n";
    // The end is counted from the start of the book, so overshoot does not add up. By default a
    // chapter has 3750 words; if the first stops at 3770, the second still aims for 7500.
    const std::size_t chapter_end = (chapter + 1) * words_per_chapter;
    // Starts again in each chapter: a scene break follows every 32nd paragraph, except within the
    // last 200 words, where it would stand close to the next heading.
    std::size_t paragraphs = 0;
    while (words < chapter_end) {
      append_paragraph(random, out, words);
      ++paragraphs;
      // About seven scene breaks a chapter.
      if (paragraphs % 32 == 0 && words + 200 < chapter_end) out += "***\n\n";
      if (random.chance(90)) append_structure_block(random, out, words, random.below(4));
    }
    // One table in the whole book: with 40 chapters the index is 20, the one headed "Chapter 21".
    // Its words are not counted.
    if (chapter == chapters / 2) {
      out += "| Day | Place | Weather |\n| :--- | :---: | ---: |\n";
      for (std::size_t row = 0; row < 6; ++row) {
        out += "| " + std::to_string(row + 1) + " | " + std::string(word(random)) + " | " +
               std::string(word(random)) + " |\n";
      }
      out += '\n';
    }
  }
  return out;
}

std::string generate_document_of_size(std::size_t bytes, std::uint64_t seed) {
  CorpusOptions options;
  options.seed = seed;
  options.words = bytes / 5 + 50;
  options.chapters = 1 + bytes / 30000;
  std::string text = generate_novel(options);
  if (text.size() <= bytes) return text;
  // The search also accepts a blank line that starts exactly at `bytes`, so the result can be two
  // bytes longer than asked. Without a match, the text is cut inside the title: 10 bytes give "#
  // The Dist".
  std::size_t cut = text.rfind("\n\n", bytes);
  return text.substr(0, cut == std::string::npos ? bytes : cut + 2);
}

}  // namespace tessary::corpus
