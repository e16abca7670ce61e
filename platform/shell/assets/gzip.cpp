/*
 * Converts whole buffers to and from gzip in memory, with a zlib stream that lives only for the
 * call. Compression writes in one go into a buffer sized beforehand; decompression does not know
 * its output size, so it loops over a fixed 64 KiB buffer.
 */
#include "platform/shell/assets/gzip.hpp"

#include <zlib.h>

#include <cstring>

namespace tolvo::shell {
namespace {

// windowBits 15 plus 16 selects the gzip wrapper instead of the zlib one.
constexpr int gzip_window_bits = 15 + 16;

}  // namespace

std::vector<std::uint8_t> gzip_compress(std::string_view data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip_window_bits, 9, Z_DEFAULT_STRATEGY);
  // Sized from zlib's upper bound so that a single `deflate` call with Z_FINISH has room for
  // everything; the excess is trimmed afterwards.
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

Result<std::string, std::string> gzip_decompress(std::string_view compressed) {
  z_stream stream{};
  if (inflateInit2(&stream, gzip_window_bits) != Z_OK) return Err(std::string("gzip: cannot start inflating"));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char buffer[64 * 1024];
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      std::string message = stream.msg ? stream.msg : "truncated or corrupt data";
      inflateEnd(&stream);
      return Err("gzip: " + message);
    }
    // Only the part filled in this round: with 1536 bytes left free of 65536, 64000 are appended.
    out.append(buffer, sizeof buffer - stream.avail_out);
    // Input used up with output room to spare and no end marker means the stream was cut short. A
    // completely full buffer may still have output pending, so that case goes round again.
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
      inflateEnd(&stream);
      return Err(std::string("gzip: truncated or corrupt data"));
    }
  }
  inflateEnd(&stream);
  return out;
}

}  // namespace tolvo::shell
