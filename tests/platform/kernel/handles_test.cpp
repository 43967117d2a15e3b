/*
 * Exercises the handle table that owns platform objects and hands out typed handles to them. The
 * tests add small objects, keep the handles past removal or retype them, and then look at three
 * things: what lookups return, how many objects are live per kind, and how many misuses were
 * counted. The tests share one table, which the fixture empties before and after each of them. A
 * raw handle value carries its slot in the low 16 bits and a generation in the high 16, and
 * several tests depend on that layout.
 */
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "platform/kernel/handles.h"

namespace {

using namespace win;

// An object that notes its destruction.
class Probe final : public HandleObject {
 public:
  explicit Probe(int* destroyed = nullptr) : destroyed_(destroyed) {}
  // Counts up rather than setting a flag, so a second destruction of the same object would show as
  // 2.
  ~Probe() override {
    if (destroyed_) ++*destroyed_;
  }

 private:
  int* destroyed_;
};

// An object that releases another through the table, as a window releases its device context.
class Owner final : public HandleObject {
 public:
  explicit Owner(HBRUSH owned) : owned_(owned) {}
  // Runs while the table is itself removing or dropping the owner, so it calls back into the table
  // in the middle of that operation.
  ~Owner() override { HandleTable::Get().Remove(owned_); }

 private:
  HBRUSH owned_;
};

class HandleTableTest : public ::testing::Test {
 protected:
  // The table outlives each test, so objects and misuse counts left by an earlier one would spoil
  // the exact counts checked here.
  void SetUp() override { table_.Reset(); }
  void TearDown() override { table_.Reset(); }

  HandleTable& table_ = HandleTable::Get();
};

TEST_F(HandleTableTest, UseAfterDeleteAndDoubleDeleteAreRefusedAndCounted) {
  int destroyed = 0;
  HBRUSH brush = table_.Add<HandleKind::Brush>(std::make_unique<Probe>(&destroyed));
  ASSERT_TRUE(brush);
  EXPECT_NE(table_.Find<Probe>(brush), nullptr);
  EXPECT_TRUE(table_.Remove(brush));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(table_.MisuseCount(), 0u);
  EXPECT_EQ(table_.Find<Probe>(brush), nullptr);
  EXPECT_FALSE(table_.Remove(brush));
  EXPECT_EQ(destroyed, 1);
  // One misuse from the Find and one from the second Remove, both on the deleted handle; the first
  // Remove was legitimate and added none.
  EXPECT_EQ(table_.MisuseCount(), 2u);
}

// Get is for handles the platform's own records hold: one that is not live is a broken
// invariant, which ends the process in every build, naming the check and where it is.
TEST_F(HandleTableTest, GetTakesALiveObjectAndEndsTheProcessOnAnyOther) {
  HBRUSH brush = table_.Add<HandleKind::Brush>(std::make_unique<Probe>());
  HPEN pen = table_.Add<HandleKind::Pen>(std::make_unique<Probe>());
  EXPECT_EQ(&table_.Get<Probe>(brush), table_.Find<Probe>(brush));
  HBRUSH deleted = table_.Add<HandleKind::Brush>(std::make_unique<Probe>());
  table_.Remove(deleted);
  // A regular expression matched against what the dying process prints to standard error: source
  // file, line number, then the message. EXPECT_DEATH runs its statement in a child process, so
  // this one goes on after each.
  const char* kFailure = "handles\\.cpp:[0-9]+: platform invariant failed";
  EXPECT_DEATH(table_.Get<Probe>(deleted), kFailure) << "deleted";
  EXPECT_DEATH(table_.Get<Probe>(HBRUSH{pen.raw}), kFailure) << "another kind";
  EXPECT_DEATH(table_.Get<Probe>(HBRUSH{}), kFailure) << "null";
  EXPECT_EQ(table_.MisuseCount(), 0u) << "Get is no lookup that may fail";
}

TEST_F(HandleTableTest, AHandleOfAnotherKindIsAMisuse) {
  HPEN pen = table_.Add<HandleKind::Pen>(std::make_unique<Probe>());
  // The same bits under another handle type: slot and generation are right and only the kind is
  // wrong.
  HBRUSH sameRaw{pen.raw};
  EXPECT_EQ(table_.Find<Probe>(sameRaw), nullptr);
  EXPECT_FALSE(table_.Remove(sameRaw));
  EXPECT_EQ(table_.MisuseCount(), 2u);
  // The refused Remove must have left the pen alive.
  EXPECT_NE(table_.Find<Probe>(pen), nullptr);
  HandleKind kind;
  ASSERT_TRUE(table_.KindOf(pen.raw, &kind));
  EXPECT_EQ(kind, HandleKind::Pen);
  EXPECT_FALSE(table_.KindOf(0, &kind));
}

TEST_F(HandleTableTest, NullHandlesAreNotMisuses) {
  EXPECT_EQ(table_.Find<Probe>(HBRUSH{}), nullptr);
  EXPECT_EQ(table_.MisuseCount(), 0u);
}

TEST_F(HandleTableTest, LiveObjectsAreCountedPerKind) {
  HBRUSH a = table_.Add<HandleKind::Brush>(std::make_unique<Probe>());
  HBRUSH b = table_.Add<HandleKind::Brush>(std::make_unique<Probe>());
  HPEN p = table_.Add<HandleKind::Pen>(std::make_unique<Probe>());
  EXPECT_EQ(table_.LiveCount(HandleKind::Brush), 2u);
  EXPECT_EQ(table_.LiveCount(HandleKind::Pen), 1u);
  EXPECT_EQ(table_.LiveCount(HandleKind::Font), 0u);
  table_.Remove(a);
  EXPECT_EQ(table_.LiveCount(HandleKind::Brush), 1u);
  // Clear takes the remaining brush b but must leave the pen, which is of another kind.
  table_.Clear(HandleKind::Brush);
  EXPECT_EQ(table_.LiveCount(HandleKind::Brush), 0u);
  EXPECT_EQ(table_.Find<Probe>(b), nullptr);
  EXPECT_EQ(table_.LiveCount(HandleKind::Pen), 1u);
  table_.Remove(p);
  EXPECT_EQ(table_.LiveCount(HandleKind::Pen), 0u);
}

TEST_F(HandleTableTest, AReusedSlotGetsANewGenerationAndNeverASpecialValue) {
  HBRUSH first = table_.Add<HandleKind::Brush>(std::make_unique<Probe>());
  std::set<std::uint32_t> seen;
  HBRUSH previous = first;
  // More reuses than there are generations: the generation wraps but skips 0 and 0xFFFF.
  for (int i = 0; i < 140000; ++i) {
    table_.Remove(previous);
    HBRUSH next = table_.Add<HandleKind::Brush>(std::make_unique<Probe>());
    // With one object removed before each Add, the freed slot has to be taken again; otherwise the
    // loop would not exercise the generations of a single slot.
    ASSERT_EQ(next.raw & 0x0000FFFFu, first.raw & 0x0000FFFFu) << "the slot was not reused";
    ASSERT_NE(next.raw, previous.raw);
    std::uint32_t generation = next.raw >> 16;
    ASSERT_GE(generation, 1u);
    ASSERT_LE(generation, 0xFFFEu);
    ASSERT_EQ(table_.Find<Probe>(previous), nullptr);
    seen.insert(next.raw);
    previous = next;
  }
  // Generations 1 to 0xFFFE make 65534 values for the one slot. The 140000 rounds go through them
  // more than twice, so each value must have turned up, the first handle's included.
  EXPECT_EQ(seen.size(), 0xFFFEu);
  // Generation 0 would allow the raw values 0 and 1, and generation 0xFFFF the two highest ones,
  // so leaving out both generations keeps all four from being handles.
  for (std::uint32_t special : {0u, 1u, 0xFFFFFFFEu, 0xFFFFFFFFu})
    EXPECT_FALSE(seen.count(special));
}

// A handle kept after its object went must not name the slot's later objects for a long while:
// at least 16 bits of generation.
TEST_F(HandleTableTest, AStaleHandleStaysStaleForManyReusesOfItsSlot) {
  HBRUSH stale = table_.Add<HandleKind::Brush>(std::make_unique<Probe>());
  table_.Remove(stale);
  // 0xFFFD is the largest count that can hold: with 0xFFFE generations in all, that many handles
  // can differ from the stale one, and one more reuse has to repeat a value.
  for (int i = 0; i < 0xFFFD; ++i) {
    HBRUSH next = table_.Add<HandleKind::Brush>(std::make_unique<Probe>());
    ASSERT_NE(next.raw, stale.raw) << "after " << i + 1 << " reuses";
    table_.Remove(next);
  }
  EXPECT_EQ(table_.Find<Probe>(stale), nullptr);
}

TEST_F(HandleTableTest, PermanentObjectsAreNotDeletedAndNotMisused) {
  HBRUSH stock = table_.Add<HandleKind::Brush>(std::make_unique<Probe>());
  table_.MarkPermanent(stock.raw);
  EXPECT_TRUE(table_.IsPermanent(stock.raw));
  // Refused like a bad handle, yet the count below stays 0: removing a permanent object is an
  // accepted no-op, not a misuse.
  EXPECT_FALSE(table_.Remove(stock));
  EXPECT_NE(table_.Find<Probe>(stock), nullptr);
  EXPECT_EQ(table_.MisuseCount(), 0u);
}

TEST_F(HandleTableTest, ObjectsMayReleaseOthersWhenDestroyed) {
  int destroyed = 0;
  HBRUSH owned = table_.Add<HandleKind::Brush>(std::make_unique<Probe>(&destroyed));
  HWND owner = table_.Add<HandleKind::Window>(std::make_unique<Owner>(owned));
  EXPECT_TRUE(table_.Remove(owner));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(table_.LiveCount(HandleKind::Brush), 0u);
  // The nested Remove from the owner's destructor found a live brush, so it counts as ordinary.
  EXPECT_EQ(table_.MisuseCount(), 0u);
}

TEST_F(HandleTableTest, AResetDropsEverythingAndStartsClean) {
  int destroyed = 0;
  HBRUSH owned = table_.Add<HandleKind::Brush>(std::make_unique<Probe>(&destroyed));
  table_.Add<HandleKind::Window>(std::make_unique<Owner>(owned));
  // A raw value that did not come from Add, looked up so that any misuse it counts must be gone
  // after the reset.
  table_.Find<Probe>(HBRUSH{0x00010999});
  table_.Reset();
  // Exactly once, although both the reset and the owner's destructor reach for this brush.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(table_.LiveCount(HandleKind::Brush), 0u);
  EXPECT_EQ(table_.LiveCount(HandleKind::Window), 0u);
  EXPECT_EQ(table_.MisuseCount(), 0u);
  EXPECT_EQ(table_.Find<Probe>(owned), nullptr);
}

TEST_F(HandleTableTest, AnEmptyObjectIsNotAdded) {
  EXPECT_FALSE(table_.Add<HandleKind::Brush>(nullptr));
  EXPECT_EQ(table_.LiveCount(HandleKind::Brush), 0u);
}

}  // namespace
