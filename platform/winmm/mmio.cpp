// The RIFF reader over memory. Positions are offsets into the caller's bytes; every
// header is read through a byte_reader, so declared sizes can never move a read
// outside the buffer.
#include "MMSystem.h"

#include <vcl/ByteReader.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

namespace winmm {

struct mmio_file {
  std::span<const std::byte> data;
  std::size_t pos = 0;
};

namespace {

constexpr std::size_t chunk_header_size = 8;
constexpr std::size_t form_type_size = 4;

// A chunk's end, pad byte included. 64-bit, so two 32-bit values cannot wrap.
constexpr std::uint64_t chunk_end(std::uint64_t body, std::uint64_t size) noexcept { return body + size + (size & 1); }

bool wants_form_type(FOURCC id) noexcept { return id == FOURCC_RIFF || id == FOURCC_LIST; }

} // namespace

HMMIO mmioOpenA(char* FileName, MMIOINFO* Info, DWORD Flags) noexcept {
  if (!Info)
    return nullptr;
  Info->wErrorRet = MMIOERR_CANNOTOPEN;
  // Only reading memory files is offered: nothing here ever opens a file by name.
  if (FileName || Info->fccIOProc != FOURCC_MEM || Flags != MMIO_READ || !Info->pchBuffer || Info->cchBuffer <= 0)
    return nullptr;
  auto* h = new (std::nothrow) mmio_file;
  if (!h)
    return nullptr;
  h->data = {reinterpret_cast<const std::byte*>(Info->pchBuffer), static_cast<std::size_t>(Info->cchBuffer)};
  Info->wErrorRet = MMSYSERR_NOERROR;
  return h;
}

FOURCC mmioStringToFOURCCA(const char* Str, UINT Flags) noexcept {
  char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; Str && i < 4 && Str[i]; ++i) {
    c[i] = Str[i];
    if ((Flags & MMIO_TOUPPER) && c[i] >= 'a' && c[i] <= 'z')
      c[i] = static_cast<char>(c[i] - 'a' + 'A');
  }
  return mmioFOURCC(c[0], c[1], c[2], c[3]);
}

namespace {
// The reader raises on a short read; mmioDescend turns that into its result code.
MMRESULT descend(HMMIO Handle, MMCKINFO* Info, const MMCKINFO* Parent, UINT Flags) {
  const auto size = Handle->data.size();
  std::uint64_t limit = size;
  if (Parent)
    limit = std::min<std::uint64_t>(limit, static_cast<std::uint64_t>(Parent->dwDataOffset) + Parent->cksize);

  vcl::byte_reader r(Handle->data);
  for (std::uint64_t pos = Handle->pos; pos <= limit && limit - pos >= chunk_header_size;) {
    r.seek(static_cast<std::size_t>(pos));
    FOURCC id = r.u32();
    DWORD body_size = r.u32();
    FOURCC type = 0;
    bool has_type = wants_form_type(id) && r.remaining() >= form_type_size;
    if (has_type)
      type = r.u32();

    bool match = (Flags & MMIO_FINDRIFF)   ? id == FOURCC_RIFF && has_type && type == Info->fccType
                 : (Flags & MMIO_FINDLIST) ? id == FOURCC_LIST && has_type && type == Info->fccType
                 : (Flags & MMIO_FINDCHUNK) ? id == Info->ckid
                                            : true;
    if (match) {
      Info->ckid = id;
      Info->cksize = body_size;
      Info->fccType = has_type ? type : 0;
      Info->dwDataOffset = static_cast<DWORD>(pos + chunk_header_size);
      Info->dwFlags = 0;
      Handle->pos = r.offset();
      return MMSYSERR_NOERROR;
    }
    if (!(Flags & (MMIO_FINDRIFF | MMIO_FINDLIST | MMIO_FINDCHUNK)))
      break;
    pos = chunk_end(pos + chunk_header_size, body_size);
  }
  return MMIOERR_CHUNKNOTFOUND;
}
} // namespace

MMRESULT mmioDescend(HMMIO Handle, MMCKINFO* Info, const MMCKINFO* Parent, UINT Flags) noexcept {
  if (!Handle || !Info)
    return MMSYSERR_INVALHANDLE;
  try {
    return descend(Handle, Info, Parent, Flags);
  } catch (...) {
    return MMIOERR_CANNOTREAD;
  }
}

LONG mmioRead(HMMIO Handle, HPSTR Buffer, LONG Count) noexcept {
  if (!Handle || Count < 0 || (Count > 0 && !Buffer))
    return -1;
  const auto left = Handle->data.size() - Handle->pos;
  const auto n = std::min(static_cast<std::size_t>(Count), left);
  if (n > 0)
    std::memcpy(Buffer, Handle->data.data() + Handle->pos, n);
  Handle->pos += n;
  return static_cast<LONG>(n);
}

MMRESULT mmioAscend(HMMIO Handle, MMCKINFO* Info, UINT) noexcept {
  if (!Handle || !Info)
    return MMSYSERR_INVALHANDLE;
  // A chunk that claims more than there is ends at the end of the memory.
  Handle->pos = static_cast<std::size_t>(
      std::min<std::uint64_t>(chunk_end(Info->dwDataOffset, Info->cksize), Handle->data.size()));
  return MMSYSERR_NOERROR;
}

MMRESULT mmioClose(HMMIO Handle, UINT) noexcept {
  if (!Handle)
    return MMSYSERR_INVALHANDLE;
  delete Handle;
  return MMSYSERR_NOERROR;
}

} // namespace winmm
