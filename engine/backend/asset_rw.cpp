/*
 * Lets SDL read a platform stream by filling an SDL_RWops with callbacks that forward to it. The
 * stream's pointer sits in the hidden data, and the SDL_RWops owns it from open_asset_rw() until
 * close_cb() deletes both.
 */
#include "engine/backend/asset_rw.hpp"

#include "engine/platform/platform.hpp"

namespace engine::backend {
namespace {

platform::Stream* stream_of(SDL_RWops* rw) { return static_cast<platform::Stream*>(rw->hidden.unknown.data1); }

Sint64 size_cb(SDL_RWops* rw) { return stream_of(rw)->size(); }

Sint64 seek_cb(SDL_RWops* rw, Sint64 offset, int whence) {
  platform::Stream* s = stream_of(rw);
  Sint64 to = offset;
  if (whence == RW_SEEK_CUR) to += s->tell();
  if (whence == RW_SEEK_END) to += s->size();
  // SDL_SetError() returns -1, which is also how a seek reports failure.
  if (!s->seek(to)) return SDL_SetError("seek outside the asset");
  return s->tell();
}

size_t read_cb(SDL_RWops* rw, void* into, size_t size, size_t count) {
  if (size == 0 || count == 0) return 0;
  platform::Stream* s = stream_of(rw);
  // Whole objects only, as SDL's own readers count them.
  const std::int64_t start = s->tell();
  std::size_t want = size * count, got = 0;
  auto* out = static_cast<char*>(into);
  // A read may give fewer bytes than asked, so it repeats until the request is filled or the
  // stream ends or fails.
  while (got < want) {
    std::int64_t n = s->read(out + got, want - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const std::size_t whole = got / size;
  // Steps back over a partial object: with size 4 and 10 bytes got, whole is 2 and the position
  // becomes start + 8.
  if (whole * size != got) s->seek(start + static_cast<std::int64_t>(whole * size));
  return whole;
}

size_t write_cb(SDL_RWops*, const void*, size_t, size_t) {
  SDL_SetError("assets are read-only");
  return 0;
}

int close_cb(SDL_RWops* rw) {
  delete stream_of(rw);
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

SDL_RWops* open_asset_rw(const std::string& path, std::size_t max_bytes, std::string* error) {
  std::unique_ptr<platform::Stream> stream = platform::current().open_asset(path, max_bytes, error);
  if (!stream) return nullptr;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  rw->size = size_cb;
  rw->seek = seek_cb;
  rw->read = read_cb;
  rw->write = write_cb;
  rw->close = close_cb;
  rw->type = SDL_RWOPS_UNKNOWN;
  // Ownership passes only once nothing can fail; on the earlier return the unique_ptr still frees
  // the stream.
  rw->hidden.unknown.data1 = stream.release();
  return rw;
}

SDL_RWops* bytes_rw(const std::string& bytes) {
  return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace engine::backend
