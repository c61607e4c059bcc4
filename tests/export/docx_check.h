/*
 * Turns the bytes of a package into things a test can compare. unpack gives each part's text by
 * name, parse_xml turns one such text into a tree of elements, and the tree is then searched by
 * tag name or walked by schema_order_problem. Names keep their prefix as written, such as w:t,
 * because namespaces are not resolved. The root owns the tree, so pointers from child and all are
 * good only while it lives. unzip and xmllint must be on the path of the shell.
 */
#pragma once
// Reading Word packages back in tests: the archive through unzip, each part
// through a small XML reader (enough for what the package writer writes: no
// comments, no CDATA), xmllint's verdict, and the schema's child order of
// the property elements Word checks.

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/temporary_folder.h"

namespace tessary::testing {

// status is -1 when the command could not be started, and otherwise what pclose returns. That is a
// wait status and not the exit code itself, so callers only compare it with 0.
struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs `command` through the shell, stdout and stderr together.
inline CommandResult run_command(const std::string& command) {
  CommandResult result;
  // The redirection is appended to the text, so it covers only the last command if several are
  // chained. The callers here pass a single command.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
  // The output has been read to its end by now, so the command can't be stuck on a full pipe while
  // pclose waits for it.
  result.status = ::pclose(pipe);
  return result;
}

// Single quotes keep spaces and characters such as $ from being read by the shell. The path itself
// must not contain a single quote.
inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<std::unique_ptr<XmlElement>> children;
  // The character data directly inside, entities resolved.
  std::string text;

  // A missing attribute and an empty one both give "".
  std::string attribute(const std::string& key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
  }
  // Looks at direct children only and returns the first match, or null when there is none.
  const XmlElement* child(std::string_view child_name) const {
    for (const auto& element : children) {
      if (element->name == child_name) return element.get();
    }
    return nullptr;
  }
  // Every element of that name below this one, in document order.
  void find_all(std::string_view wanted, std::vector<const XmlElement*>& found) const {
    for (const auto& element : children) {
      // Adding an element before descending into it gives document order, and matches nested
      // inside a match are found too.
      if (element->name == wanted) found.push_back(element.get());
      element->find_all(wanted, found);
    }
  }
  std::vector<const XmlElement*> all(std::string_view wanted) const {
    std::vector<const XmlElement*> found;
    find_all(wanted, found);
    return found;
  }
  // The text of every w:t below, in order.
  std::string run_text() const {
    std::string out;
    // Nothing is put between the pieces, so runs "Hello " and "there" read "Hello there", and the
    // texts of separate paragraphs run together.
    for (const XmlElement* t : all("w:t")) out += t->text;
    return out;
  }
};

// Appends the UTF-8 form of a code point: the first byte holds the top bits, each following byte
// six more. 0x2019 takes the third branch and gives E2 80 99.
inline void append_code_point(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

inline std::string unescape_xml(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t end = text.find(';', i);
    const std::string_view entity = text.substr(i + 1, end - i - 1);
    if (entity == "amp") out += '&';
    else if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "quot") out += '"';
    else if (entity == "apos") out += '\'';
    else if (!entity.empty() && entity[0] == '#') {
      // Both number forms are read: &#x2019; skips two characters and is parsed in base 16,
      // &#8217; skips one and is parsed in base 10, and both give the same character.
      const bool hex = entity.size() > 1 && entity[1] == 'x';
      append_code_point(out, std::stoul(std::string(entity.substr(hex ? 2 : 1)), nullptr, hex ? 16 : 10));
    }
    // Stops on the semicolon, which the loop's own increment then passes. An entity of any other
    // name adds nothing to the result.
    i = end;
  }
  return out;
}

// The root element of a part; null when the part is not well formed as far
// as this reader checks (tags balance).
inline std::unique_ptr<XmlElement> parse_xml(std::string_view xml) {
  // The chain of elements not yet closed, innermost last. These are plain pointers into the tree;
  // they stay good while the child lists grow, because each element is allocated on its own.
  std::vector<XmlElement*> open;
  std::unique_ptr<XmlElement> root;
  std::size_t at = 0;
  while (at < xml.size()) {
    if (xml[at] != '<') {
      const std::size_t next = xml.find('<', at);
      const std::string_view text = xml.substr(at, next - at);
      // Text outside the root, such as the line feed after the XML declaration, is dropped.
      if (!open.empty()) open.back()->text += unescape_xml(text);
      at = next == std::string_view::npos ? xml.size() : next;
      continue;
    }
    // The tag ends at the first '>', so a '>' inside an attribute value has to be written as an
    // entity.
    const std::size_t close = xml.find('>', at);
    if (close == std::string_view::npos) return nullptr;
    std::string_view tag = xml.substr(at + 1, close - at - 1);
    at = close + 1;
    if (tag.starts_with('?')) continue;
    if (tag.starts_with('/')) {
      // An end tag must match the innermost open element, so <a><b></a> gives null.
      if (open.empty() || open.back()->name != tag.substr(1)) return nullptr;
      open.pop_back();
      continue;
    }
    // A self-closing element is added to the tree but not to the open chain, so what follows
    // becomes its sibling and not its child.
    const bool empty = tag.ends_with('/');
    if (empty) tag.remove_suffix(1);
    auto element = std::make_unique<XmlElement>();
    std::size_t name_end = tag.find_first_of(" \t\n");
    element->name = std::string(tag.substr(0, name_end));
    while (name_end != std::string_view::npos && name_end < tag.size()) {
      const std::size_t key_start = tag.find_first_not_of(" \t\n", name_end);
      if (key_start == std::string_view::npos) break;
      const std::size_t equals = tag.find('=', key_start);
      // Skips the equals sign and the opening quote, so values need double quotes with no space
      // before them. In `w:p w:val="x"` the key starts at 4, the equals sign is at 9, the value
      // runs from 11 to 12, and name_end becomes 13, the end of the tag.
      const std::size_t value_start = equals + 2;
      const std::size_t value_end = tag.find('"', value_start);
      element->attributes[std::string(tag.substr(key_start, equals - key_start))] =
          unescape_xml(tag.substr(value_start, value_end - value_start));
      name_end = value_end + 1;
    }
    // Taken before the element is moved into the tree, since the unique_ptr is null afterwards.
    XmlElement* raw = element.get();
    if (open.empty()) {
      // A second element at the top level is not well formed, because a part has one root.
      if (root) return nullptr;
      root = std::move(element);
    } else {
      open.back()->children.push_back(std::move(element));
    }
    if (!empty) open.push_back(raw);
  }
  if (!open.empty()) return nullptr;
  // Still null when the input held no element at all.
  return root;
}

struct UnpackedPackage {
  // Part names in archive order, as `unzip -Z1` lists them.
  std::vector<std::string> names;
  std::map<std::string, std::string> parts;
  // What unzip printed when listing or extracting failed; parts is empty in that case.
  std::string problem;
};

// Unpacks the bytes of a package with unzip.
inline UnpackedPackage unpack(std::string_view bytes) {
  UnpackedPackage package;
  TemporaryFolder folder;
  write_text_file(folder / "package.docx", bytes);
  const CommandResult listing = run_command("unzip -Z1 " + quoted(folder / "package.docx"));
  if (listing.status != 0) {
    package.problem = listing.output;
    return package;
  }
  std::size_t start = 0;
  while (start < listing.output.size()) {
    const std::size_t feed = listing.output.find('\n', start);
    package.names.push_back(listing.output.substr(start, feed - start));
    // A last line without a line feed has already been added whole, so the loop ends here.
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  const CommandResult extracted =
      run_command("unzip -q " + quoted(folder / "package.docx") + " -d " + quoted(folder / "parts"));
  if (extracted.status != 0) {
    package.problem = extracted.output;
    return package;
  }
  // A part's name is also its path below the folder it was extracted to. The contents are copied
  // into strings, so the result doesn't depend on the temporary folder.
  for (const std::string& name : package.names) package.parts[name] = read_text_file(folder / "parts" / name);
  return package;
}

// xmllint's complaints about one part; empty when it is well formed.
inline std::string xmllint_complaints(std::string_view xml) {
  TemporaryFolder folder;
  write_text_file(folder / "part.xml", xml);
  // Only the output counts, not the status. If the shell can't find xmllint, its own message lands
  // there too and is not mistaken for a well-formed part.
  return run_command("xmllint --noout " + quoted(folder / "part.xml")).output;
}

// ECMA-376's child sequences of the property elements Word checks, in
// schema order (each name a position of the sequence; a name may repeat).
inline const std::map<std::string, std::vector<std::string>>& schema_sequences() {
  // Built on the first call and shared by all later ones, so returning a reference is fine.
  static const std::map<std::string, std::vector<std::string>> sequences = {
      {"w:pPr",
       {"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr", "w:widowControl", "w:numPr",
        "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs", "w:suppressAutoHyphens", "w:kinsoku", "w:wordWrap",
        "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:bidi", "w:adjustRightInd",
        "w:snapToGrid", "w:spacing", "w:ind", "w:contextualSpacing", "w:mirrorIndents", "w:suppressOverlap", "w:jc",
        "w:textDirection", "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle",
        "w:rPr", "w:sectPr", "w:pPrChange"}},
      {"w:rPr",
       {"w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps", "w:smallCaps", "w:strike", "w:dstrike",
        "w:outline", "w:shadow", "w:emboss", "w:imprint", "w:noProof", "w:snapToGrid", "w:vanish", "w:webHidden",
        "w:color", "w:spacing", "w:w", "w:kern", "w:position", "w:sz", "w:szCs", "w:highlight", "w:u", "w:effect",
        "w:bdr", "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang", "w:eastAsianLayout",
        "w:specVanish", "w:oMath"}},
      {"w:sectPr",
       {"w:headerReference", "w:footnotePr", "w:endnotePr", "w:type", "w:pgSz", "w:pgMar", "w:paperSrc",
        "w:pgBorders", "w:lnNumType", "w:pgNumType", "w:cols", "w:formProt", "w:vAlign", "w:noEndnote", "w:titlePg",
        "w:textDirection", "w:bidi", "w:rtlGutter", "w:docGrid", "w:printerSettings", "w:sectPrChange"}},
      {"w:tblPr",
       {"w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize", "w:tblStyleColBandSize",
        "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders", "w:shd", "w:tblLayout", "w:tblCellMar",
        "w:tblLook", "w:tblCaption", "w:tblDescription", "w:tblPrChange"}},
      {"w:tcPr",
       {"w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd", "w:noWrap", "w:tcMar",
        "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark"}},
      {"w:lvl",
       {"w:start", "w:numFmt", "w:lvlRestart", "w:pStyle", "w:isLgl", "w:suff", "w:lvlText", "w:lvlPicBulletId",
        "w:legacy", "w:lvlJc", "w:pPr", "w:rPr"}},
      {"w:style",
       {"w:name", "w:aliases", "w:basedOn", "w:next", "w:link", "w:autoRedefine", "w:hidden", "w:uiPriority",
        "w:semiHidden", "w:unhideWhenUsed", "w:qFormat", "w:locked", "w:personal", "w:personalCompose",
        "w:personalReply", "w:rsid", "w:pPr", "w:rPr", "w:tblPr", "w:trPr", "w:tcPr", "w:tblStylePr"}},
  };
  return sequences;
}

// The first element listed above whose children stand out of schema order
// (or name an element the sequence does not have), described; "" when none.
inline std::string schema_order_problem(const XmlElement& element) {
  const auto& sequences = schema_sequences();
  if (const auto found = sequences.find(element.name); found != sequences.end()) {
    std::size_t position = 0;
    for (const auto& child : element.children) {
      // The search starts at the last match and never goes back. In w:pPr, w:jc followed by
      // w:spacing fails: w:spacing stands before w:jc in the sequence, so the search runs off the
      // end.
      std::size_t at = position;
      while (at < found->second.size() && found->second[at] != child->name) ++at;
      if (at == found->second.size()) return child->name + " out of order in " + element.name;
      // Stays on the matched name instead of moving past it, so the same element may come several
      // times in a row.
      position = at;
    }
  }
  // Children are checked even when the element itself has no sequence, so property elements are
  // found at any depth. The first problem ends the walk.
  for (const auto& child : element.children) {
    if (std::string problem = schema_order_problem(*child); !problem.empty()) return problem;
  }
  return "";
}

}  // namespace tessary::testing
