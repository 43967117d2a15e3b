// Global memory blocks: zero-filled allocations behind HGLOBAL handles of the table.
#include <malloc.h>

#include <cstdlib>
#include <memory>

#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"

namespace win {
namespace {

// Far above anything the program allocates (a picture's bits), far below what would exhaust the
// machine: a size beyond it is a corrupt size, and its allocation fails.
constexpr std::size_t kMaxBlockBytes = std::size_t{1} << 30;

// Pictures, their working copies and the bitmaps of their frames come and go in the same large
// sizes turn after turn. Keeping freed memory in the process for the next turn, instead of
// handing it back to the system and faulting it in again page by page, makes building a frame
// several times faster.
const bool kAllocatorTuned = [] {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return true;
}();

std::size_t liveBytes = 0;
std::size_t limitBytes = 0;  // 0: no limit

struct FreeBytes {
  void operator()(std::byte* bytes) const { std::free(bytes); }
};

using BlockBytes = std::unique_ptr<std::byte, FreeBytes>;

// Counts its bytes as live for as long as it exists, however it is deleted.
class GlobalBlock final : public HandleObject {
 public:
  GlobalBlock(BlockBytes bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) {
    liveBytes += size_;
  }
  ~GlobalBlock() override { liveBytes -= size_; }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;

  std::byte* Bytes() const { return bytes_.get(); }
  std::size_t Size() const { return size_; }
  unsigned& LockCount() { return locks_; }

 private:
  BlockBytes bytes_;
  std::size_t size_;
  unsigned locks_ = 0;
};

GlobalBlock* Find(HGLOBAL block) {
  return HandleTable::Get().Find<GlobalBlock>(block);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, DWORD bytes) {
  if (bytes > kMaxBlockBytes) return {};
  if (limitBytes != 0 && (bytes > limitBytes || liveBytes > limitBytes - bytes)) return {};
  // calloc zeroes the block; memory that earlier turns freed is used again (see above).
  BlockBytes memory(static_cast<std::byte*>(std::calloc(bytes == 0 ? 1 : bytes, 1)));
  if (!memory) return {};
  return HandleTable::Get().Add<HandleKind::GlobalMemory>(
      std::make_unique<GlobalBlock>(std::move(memory), bytes));
}

void* GlobalLock(HGLOBAL block) {
  GlobalBlock* b = Find(block);
  if (!b) return nullptr;
  ++b->LockCount();
  return b->Bytes();
}

BOOL GlobalUnlock(HGLOBAL block) {
  GlobalBlock* b = Find(block);
  if (!b || b->LockCount() == 0) return FALSE;
  return --b->LockCount() > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!block) return {};
  return HandleTable::Get().Remove(block) ? HGLOBAL{} : block;
}

DWORD GlobalSize(HGLOBAL block) {
  GlobalBlock* b = Find(block);
  return b ? static_cast<DWORD>(b->Size()) : 0;
}

}  // namespace win

namespace platform {

void ReleaseFreedMemory() {
  malloc_trim(0);
}

void SetGlobalMemoryLimit(std::size_t bytes) {
  win::limitBytes = bytes;
}

}  // namespace platform
