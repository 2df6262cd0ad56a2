#include "core/blob.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/threadcache.h"

namespace {
blob_holder* new_holder(size_t size) {
  auto* h = static_cast<blob_holder*>(std::calloc(1, sizeof(blob_holder)));
  if (!h) return nullptr;
  h->data = static_cast<unsigned char*>(std::calloc(size ? size : 1, 1));
  if (!h->data) {
    std::free(h);
    return nullptr;
  }
  return h;
}

void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One deflate and one inflate state per thread, reset between blobs.
// Setting a deflate state up allocates about 270 KB, which the allocator
// maps fresh each time: on a busy machine that cost milliseconds for every
// picture and text export. A reset state compresses to the same bytes as a
// new one with the same parameters.
struct ZStreams {
  z_stream deflater{};
  z_stream inflater{};
  bool deflater_ready = false;
  bool inflater_ready = false;
  ~ZStreams() { EmptyKept(); }
  void EmptyKept() {
    if (deflater_ready) deflateEnd(&deflater);
    if (inflater_ready) inflateEnd(&inflater);
    deflater_ready = inflater_ready = false;
  }
};
thread_local qv::ThreadCache<ZStreams> t_streams;
// A measure for the tests, which a reset puts back to nothing too.
thread_local qv::ThreadCache<size_t> t_bytes_unpacked_peak;
void note_unpacked(size_t bytes) {
  size_t& peak = t_bytes_unpacked_peak.get();
  peak = std::max(peak, bytes);
}

z_stream* ready_deflater() {
  ZStreams& s = t_streams.get();
  if (s.deflater_ready) {
    if (deflateReset(&s.deflater) == Z_OK) return &s.deflater;
    deflateEnd(&s.deflater);
    s.deflater_ready = false;
  }
  s.deflater = z_stream{};
  if (deflateInit2(&s.deflater, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
  s.deflater_ready = true;
  return &s.deflater;
}

z_stream* ready_inflater() {
  ZStreams& s = t_streams.get();
  if (s.inflater_ready) {
    if (inflateReset(&s.inflater) == Z_OK) return &s.inflater;
    inflateEnd(&s.inflater);
    s.inflater_ready = false;
  }
  s.inflater = z_stream{};
  if (inflateInit2(&s.inflater, -MAX_WBITS) != Z_OK) return nullptr;
  s.inflater_ready = true;
  return &s.inflater;
}
}  // namespace

void free_blob(blob_holder* h) {
  if (!h) return;
  std::free(h->data);
  std::free(h);
}

blob_holder* compress_blob(const void* text, size_t length, size_t* out_blob_length) {
  if (!text && length) return nullptr;
  if (length > kBlobMaxText) return nullptr;
  z_stream* zs = ready_deflater();
  if (!zs) return nullptr;
  z_stream& z = *zs;
  const size_t bound = deflateBound(&z, static_cast<uLong>(length));
  blob_holder* h = new_holder(6 + bound + 4 + 1);
  if (!h) return nullptr;
  h->data[0] = 0x1F;
  h->data[1] = 0x8B;
  put32(h->data + 2, static_cast<uint32_t>(length + 10));
  z.next_in = static_cast<Bytef*>(const_cast<void*>(text));
  z.avail_in = static_cast<uInt>(length);
  z.next_out = h->data + 6;
  z.avail_out = static_cast<uInt>(bound);
  const int rc = deflate(&z, Z_FINISH);
  const size_t packed = z.total_out;
  if (rc != Z_STREAM_END) {
    free_blob(h);
    return nullptr;
  }
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(text), static_cast<uInt>(length));
  put32(h->data + 6 + packed, static_cast<uint32_t>(crc));
  const size_t total = 6 + packed + 4;
  if (auto* shrunk = static_cast<unsigned char*>(std::realloc(h->data, total + 1))) h->data = shrunk;
  if (out_blob_length) *out_blob_length = total;
  return h;
}

namespace {

// The text length a blob declares (its length field less 10), checked before
// anything is allocated: the field must fit what the data can hold (deflate
// cannot expand more than about 1032 to 1) and stay below the cap. npos when
// the signature or the field does not check.
size_t declared_text_length(const unsigned char* b, size_t length) {
  if (!b || length < 10 || b[0] != 0x1F || b[1] != 0x8B) return std::string::npos;
  const uint32_t n = get32(b + 2);
  if (n < 10) return std::string::npos;
  const size_t text_length = size_t(n) - 10;
  const size_t packed_max = length - 10;
  if (text_length > kBlobMaxText || text_length > packed_max * 1032 + 1032) return std::string::npos;
  return text_length;
}

// Inflates the blob's text into `out`, which has room for `text_length`
// bytes; true when exactly that many come out and the CRC-32 checks.
bool inflate_text(const unsigned char* b, size_t length, size_t text_length, unsigned char* out) {
  z_stream* zs = ready_inflater();
  if (!zs) return false;
  z_stream& z = *zs;
  z.next_in = const_cast<Bytef*>(b + 6);
  z.avail_in = static_cast<uInt>(length - 6 > UINT32_MAX ? UINT32_MAX : length - 6);
  // zlib wants somewhere to write even when the text is empty.
  unsigned char extra;
  z.next_out = text_length ? out : &extra;
  z.avail_out = static_cast<uInt>(text_length);
  int rc = inflate(&z, Z_FINISH);
  // One byte of room more tells a longer text from an exact one.
  if (rc == Z_BUF_ERROR && z.avail_out == 0) {
    z.next_out = &extra;
    z.avail_out = 1;
    rc = inflate(&z, Z_FINISH);
  }
  const size_t produced = z.total_out;
  const size_t consumed = z.total_in;
  note_unpacked(produced);
  if (rc != Z_STREAM_END || produced != text_length || 6 + consumed + 4 > length) return false;
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), out, static_cast<uInt>(produced));
  return get32(b + 6 + consumed) == static_cast<uint32_t>(crc);
}

}  // namespace

blob_holder* decompress_blob(const void* blob, size_t length, size_t* out_length) {
  const auto* b = static_cast<const unsigned char*>(blob);
  const size_t text_length = declared_text_length(b, length);
  if (text_length == std::string::npos) return nullptr;
  blob_holder* h = new_holder(text_length + 11);
  if (!h) return nullptr;
  if (!inflate_text(b, length, text_length, h->data)) {
    free_blob(h);
    return nullptr;
  }
  if (out_length) *out_length = text_length + 10;
  return h;
}

bool decompress_blob_text(const void* blob, size_t length, std::string& text) {
  const auto* b = static_cast<const unsigned char*>(blob);
  text.clear();
  const size_t text_length = declared_text_length(b, length);
  if (text_length == std::string::npos) return false;
  try {
    text.resize(text_length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!inflate_text(b, length, text_length, reinterpret_cast<unsigned char*>(text.data()))) {
    text.clear();
    text.shrink_to_fit();
    return false;
  }
  return true;
}

size_t blob_bytes_unpacked_peak() { return t_bytes_unpacked_peak.get(); }
void reset_blob_bytes_unpacked_peak() { t_bytes_unpacked_peak.get() = 0; }

struct blob_unpacker::state {
  const unsigned char* blob = nullptr;
  size_t length = 0;
  size_t text_length = std::string::npos;
  size_t produced = 0;
  uLong crc = 0;
  z_stream z{};
  bool ready = false;   // the deflate state is set up
  bool ended = false;   // the deflate stream came to its end
  bool failed = false;  // the deflate data did not check
  ~state() {
    if (ready) inflateEnd(&z);
  }
  // The deflate state is set up when the text is first asked for: a caller
  // that only looks at the length costs no allocation.
  bool start() {
    if (ready) return true;
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    ready = true;
    z.next_in = const_cast<Bytef*>(blob + 6);
    z.avail_in = static_cast<uInt>(length - 6 > UINT32_MAX ? UINT32_MAX : length - 6);
    return true;
  }
};

blob_unpacker::blob_unpacker(const void* blob, size_t length) : s_(std::make_unique<state>()) {
  state& s = *s_;
  s.blob = static_cast<const unsigned char*>(blob);
  s.length = length;
  s.text_length = declared_text_length(s.blob, length);
  s.crc = crc32(0L, Z_NULL, 0);
}

blob_unpacker::~blob_unpacker() = default;

bool blob_unpacker::ok() const { return s_->text_length != std::string::npos; }

size_t blob_unpacker::text_length() const { return ok() ? s_->text_length : 0; }

size_t blob_unpacker::more(std::string& text, size_t most) {
  state& s = *s_;
  if (!ok() || s.ended || s.failed || s.produced >= s.text_length || most == 0) return 0;
  if (!s.start()) {
    s.failed = true;
    return 0;
  }
  const size_t want = std::min(most, s.text_length - s.produced);
  const size_t old = text.size();
  try {
    text.resize(old + want);
  } catch (const std::bad_alloc&) {
    s.failed = true;
    return 0;
  }
  auto* out = reinterpret_cast<unsigned char*>(text.data()) + old;
  s.z.next_out = out;
  s.z.avail_out = static_cast<uInt>(want);
  const int rc = inflate(&s.z, Z_NO_FLUSH);
  const size_t got = want - s.z.avail_out;
  text.resize(old + got);
  if (rc == Z_STREAM_END) {
    s.ended = true;
  } else if (rc != Z_OK || got == 0) {
    // Data that does not check, or a stream cut short.
    s.failed = true;
  }
  s.crc = crc32(s.crc, out, static_cast<uInt>(got));
  s.produced += got;
  note_unpacked(s.produced);
  return got;
}

bool blob_unpacker::finish(std::string& text) {
  state& s = *s_;
  // In stages that double with the text: a stream that breaks early costs
  // what it gave, not the length it declared.
  size_t step = size_t(64) << 10;
  while (more(text, step) > 0) step = std::max(step, text.size());
  if (!ok() || s.failed || s.produced != s.text_length) return false;
  if (!s.start()) return false;
  if (!s.ended) {
    // The stream must end where the declared text does: one byte of room
    // tells a longer text from an exact one.
    unsigned char extra;
    s.z.next_out = &extra;
    s.z.avail_out = 1;
    if (inflate(&s.z, Z_FINISH) != Z_STREAM_END || s.z.avail_out != 1) return false;
    s.ended = true;
  }
  const size_t consumed = s.z.total_in;
  if (6 + consumed + 4 > s.length) return false;
  return get32(s.blob + 6 + consumed) == static_cast<uint32_t>(s.crc);
}
