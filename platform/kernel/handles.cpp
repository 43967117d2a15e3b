/*
 * Keeps objects in a vector of slots and names each by a raw value that packs slot index and
 * generation. Lookups and removals by raw value all pass through Live, which turns a value back
 * into a slot only while index, generation and object still agree. Freed slots form a list linked
 * by index through nextFree, and AddRaw takes from it before it grows the vector. Removal updates
 * list and counts before the object's destructor runs, because that destructor may call back into
 * the table.
 */
#include "platform/kernel/handles.h"

#include "platform/kernel/internal/kernel_state.h"
#include "platform/kernel/verify.h"

namespace win {

namespace {
constexpr std::uint16_t kMaxGeneration = 0xFFFE;
constexpr std::uint32_t kIndexMask = 0x0000FFFF;
constexpr int kGenerationShift = 16;
}  // namespace

namespace internal {

KernelState& Kernel() {
  return platform::LayerRecord<KernelState>(platform::Layer::Kernel);
}

}  // namespace internal

HandleTable& HandleTable::Get() {
  return internal::Kernel().handles;
}

HandleTable::~HandleTable() {
  Reset();
}

std::uint32_t HandleTable::AddRaw(HandleKind kind, std::unique_ptr<HandleObject> object) {
  // A slot without an object would be counted live but never be found or freed.
  if (!object || kind >= HandleKind::Count) return 0;
  std::size_t index;
  // Slot 0 is never handed out, so index 0 can mean both "no free slot" here and "end of list" in
  // nextFree.
  if (freeHead_ != 0) {
    index = freeHead_;
    freeHead_ = slots_[index].nextFree;
  } else {
    index = slots_.size();
    if (index > kIndexMask) return 0;
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  // A reused slot gets a new generation, so older handles to it stop matching. After 0xFFFE comes
  // 1: generation 0 would let small raw values such as 1 be handles, and 0xFFFF would allow
  // 0xFFFFFFFE. Slot 5 on first use yields 0x00010005.
  s.generation = s.generation >= kMaxGeneration ? 1 : static_cast<std::uint16_t>(s.generation + 1);
  s.object = std::move(object);
  s.kind = kind;
  s.permanent = false;
  ++live_[static_cast<std::size_t>(kind)];
  return RawFor(index, s.generation);
}

const HandleTable::Slot* HandleTable::Live(std::uint32_t raw) const {
  std::size_t index = raw & kIndexMask;
  auto generation = static_cast<std::uint16_t>(raw >> kGenerationShift);
  if (index == 0 || index >= slots_.size()) return nullptr;
  const Slot& s = slots_[index];
  if (!s.object || s.generation != generation) return nullptr;
  return &s;
}

HandleObject* HandleTable::FindRaw(std::uint32_t raw, HandleKind kind) {
  const Slot* s = Live(raw);
  if (!s || s->kind != kind) {
    // A null handle fails without counting as a misuse; RemoveRaw does count it.
    if (raw != 0) ++misuses_;
    return nullptr;
  }
  return s->object.get();
}

HandleObject& HandleTable::GetRaw(std::uint32_t raw, HandleKind kind) {
  const Slot* s = Live(raw);
  VISTREL_VERIFY(s && s->kind == kind);
  return *s->object;
}

HandleObject* HandleTable::FindAnyRaw(std::uint32_t raw) const {
  const Slot* s = Live(raw);
  return s ? s->object.get() : nullptr;
}

bool HandleTable::KindOf(std::uint32_t raw, HandleKind* kind) const {
  const Slot* s = Live(raw);
  if (!s) return false;
  *kind = s->kind;
  return true;
}

bool HandleTable::RemoveRaw(std::uint32_t raw, HandleKind kind) {
  const Slot* live = Live(raw);
  if (!live || live->kind != kind) {
    ++misuses_;
    return false;
  }
  if (live->permanent) return false;
  std::size_t index = raw & kIndexMask;
  Slot& s = slots_[index];
  // Detach first: destroying an object may delete other objects through the table.
  std::unique_ptr<HandleObject> object = std::move(s.object);
  --live_[static_cast<std::size_t>(kind)];
  s.nextFree = freeHead_;
  freeHead_ = static_cast<std::uint32_t>(index);
  // The destructor may add objects, which can reuse this slot or reallocate slots_, so s must not
  // be touched from here on.
  object.reset();
  return true;
}

void HandleTable::MarkPermanent(std::uint32_t raw) {
  if (Live(raw)) slots_[raw & kIndexMask].permanent = true;
}

bool HandleTable::IsPermanent(std::uint32_t raw) const {
  const Slot* s = Live(raw);
  return s && s->permanent;
}

std::size_t HandleTable::LiveCount(HandleKind kind) const {
  return live_[static_cast<std::size_t>(kind)];
}

void HandleTable::Clear(HandleKind kind) {
  for (std::size_t i = 1; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.object || s.kind != kind) continue;
    std::unique_ptr<HandleObject> object = std::move(s.object);
    --live_[static_cast<std::size_t>(kind)];
    s.nextFree = freeHead_;
    freeHead_ = static_cast<std::uint32_t>(i);
    object.reset();
  }
}

void HandleTable::Reset() {
  std::vector<Slot> old = std::move(slots_);
  // Puts the reserved slot 0 back, since the move took it along with the rest.
  slots_ = std::vector<Slot>(1);
  freeHead_ = 0;
  for (auto& n : live_)
    n = 0;
  // Destructors that release other objects through the table find them gone already; the
  // misuses that this counts are not the caller's, so the count is cleared afterwards.
  old.clear();
  misuses_ = 0;
}

}  // namespace win
