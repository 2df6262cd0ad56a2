// Loading a metafile of any kind as an enhanced metafile, and finding the
// equation the program hid in it: a GDI comment whose data holds the
// signature "Quillvane", a 32-bit little-endian length n and the n bytes of
// the compressed QVF text.
//
// A file is tried as an EMF, then as a plain Windows metafile (its picture
// 1,000 x 1,000 hundredths of a millimetre), then as a placeable one (its
// picture the header's box x 2,540 / units per inch). A Windows metafile's
// comment escapes become GDI comments. Hostile files (short, a record of
// size 0 or beyond the file, units per inch 0, a length past its record)
// give no metafile or no comment, never a read outside the bytes.
#pragma once

#include "platform/metafile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The comment data found: signature, length field and blob (n + 13 bytes),
// or empty.
struct EmbeddedCommentData {
  std::vector<uint8_t> bytes;
  size_t length() const { return bytes.size(); }
};

std::unique_ptr<qv::EnhMetafile> LoadMetafileAsEmf(const std::string& path);
// The same over bytes already read.
std::unique_ptr<qv::EnhMetafile> LoadMetafileBytesAsEmf(const std::vector<uint8_t>& bytes);
std::unique_ptr<qv::EnhMetafile> LoadWindowsMetafileAsEmf(const std::vector<uint8_t>& bytes);
std::unique_ptr<qv::EnhMetafile> LoadPlaceableMetafileAsEmf(const std::vector<uint8_t>& bytes);

// One step of the record scan: true to go on, false to stop (a damaged
// comment, whose length points past its record). A comment with the
// signature replaces what an earlier one gave, so the last one counts.
bool FindEmbeddedInEmfComment(const qv::EmfRecord& record, EmbeddedCommentData* data);
// The scan over a whole metafile.
EmbeddedCommentData ScanEmbeddedComment(const qv::EnhMetafile& emf);
// The compressed blob of comment data that begins with the signature, or
// false.
bool CommentBlob(const EmbeddedCommentData& data, std::vector<uint8_t>& blob);
