// Reading and writing QVF text in tests.
#pragma once

#include "core/ceqn.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"

#include <memory>
#include <string>

namespace qvftest {

// A document read from text: the reader (settings, error) and the tree.
struct Read {
  std::unique_ptr<ceqn_import_mgr> reader = std::make_unique<ceqn_import_mgr>();
  ceq* root = nullptr;
  ~Read();
  Read() = default;
  Read(Read&& o) noexcept : reader(std::move(o.reader)), root(o.root) { o.root = nullptr; }
};

// The minimal header the reader needs before a content section.
std::string wrap(const std::string& content, const std::string& settings = "");
Read read(const std::string& text);
// Reads the text and writes the content section back (the part between
// "\CONTENT\r{\r" and "\r}\r"); "<null>" when the read fails.
std::string content_round_trip(const std::string& content);
// The text of a document written with the document's settings.
std::string write(ceqn& doc);
// The content section of a written text.
std::string content_of(const std::string& written);
// The node written alone.
std::string node_text(ceqn& doc, ceq* node);

}  // namespace qvftest
