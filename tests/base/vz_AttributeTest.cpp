// SPDX-License-Identifier: MIT
#include <vz/base/vz_Attribute.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ErrorCapture.h"

namespace {

// Sample keys and values per type, so one typed test body serves all six kinds.
template <typename T>
struct Samples;
// Integers serve as keys and as values, so this type needs an invalid key as well as two distinct
// valid samples.
template <>
struct Samples<int> {
    static int first() { return 3; }
    static int second() { return 9; }
    static int invalid() { return -1; }  // also the free-slot marker
};
// Has no invalid() because none of the six kinds uses a double as its key; the typed tests ask for
// invalid() on key types alone.
template <>
struct Samples<double> {
    static double first() { return 2.5; }
    static double second() { return -0.125; }
};
template <>
struct Samples<std::string> {
    static std::string first() { return "Mass"; }
    static std::string second() { return "colour name"; }
    static std::string invalid() { return ""; }  // also the free-slot marker
};

// Gives the typed tests one set of static functions for every kind. The member pointers are
// template arguments, so K::set(a, k, v) calls setAttrII for one kind and setAttrSS for another,
// and Member picks the matching tables from the record.
template <typename K, typename V, auto Set, auto Get, auto Has, auto Delete, auto Member>
struct Kind {
    using Key = K;
    using Value = V;
    static bool set(vz_Attribute& a, const K& k, const V& v) { return (a.*Set)(k, v); }
    static V get(const vz_Attribute& a, const K& k) { return (a.*Get)(k); }
    static bool has(const vz_Attribute& a, const K& k) { return (a.*Has)(k); }
    static bool erase(vz_Attribute& a, const K& k) { return (a.*Delete)(k); }
    // Dereferences the record, so call it only after a store has been tried on the object. The
    // keys and values pointers inside may still be null.
    static const vz_AttrKind<K, V>& table(const vz_Attribute& a) {
        return (*a.getAttrData()).*Member;
    }
};

// Derives a named struct from Kind by pasting the kind's letters into the method names: II yields
// setAttrII, getAttrII, hasAttrII and deleteAttrII. setName keeps the setter's name as text, which
// the invalid-key test expects to find in the error report.
#define VZ_KIND(NAME, K, V, member)                                                      \
    struct NAME : Kind<K, V, &vz_Attribute::setAttr##NAME, &vz_Attribute::getAttr##NAME, \
                       &vz_Attribute::hasAttr##NAME, &vz_Attribute::deleteAttr##NAME,    \
                       &vz_Attribute_Data::member> {                                     \
        static constexpr const char* setName = "setAttr" #NAME;                          \
    }
VZ_KIND(II, int, int, ii);
VZ_KIND(ID, int, double, id);
VZ_KIND(IS, int, std::string, is);
VZ_KIND(SI, std::string, int, si);
VZ_KIND(SD, std::string, double, sd);
VZ_KIND(SS, std::string, std::string, ss);
#undef VZ_KIND

template <typename T>
class AttributeKind : public ::testing::Test {};

struct KindNames {
    template <typename T>
    static std::string GetName(int) {
        // Drops the seven characters of "setAttr", so "setAttrSD" makes the test suite show up
        // with the suffix SD instead of a bare index.
        return std::string(T::setName).substr(7);
    }
};
using AllKinds = ::testing::Types<II, ID, IS, SI, SD, SS>;
TYPED_TEST_SUITE(AttributeKind, AllKinds, KindNames);

// Reading, asking and deleting on an untouched object must all work without a record. Value() is
// the neutral result: 0 for the numbers and an empty string for text.
TYPED_TEST(AttributeKind, FreshObjectHasNothingAndReturnsNeutralValues) {
    using K = TypeParam;
    using Key = typename K::Key;
    using Value = typename K::Value;
    vz_Attribute a;
    EXPECT_EQ(K::get(a, Samples<Key>::first()), Value());
    EXPECT_FALSE(K::has(a, Samples<Key>::first()));
    EXPECT_FALSE(K::erase(a, Samples<Key>::first()));
    EXPECT_EQ(a.getAttrData(), nullptr) << "reads and deletes must not create the record";
}

// Follows one key through its whole life. The setter's result tells whether a value was replaced:
// false for the first store, true for the second, and false again once the key has been deleted.
TYPED_TEST(AttributeKind, StoreReportsWhetherItReplacedAndDeleteFreesTheKey) {
    using K = TypeParam;
    using Key = typename K::Key;
    using Value = typename K::Value;
    const Key key = Samples<Key>::first();
    vz_Attribute a;

    EXPECT_FALSE(K::set(a, key, Samples<Value>::first()));
    EXPECT_TRUE(K::has(a, key));
    EXPECT_EQ(K::get(a, key), Samples<Value>::first());

    EXPECT_TRUE(K::set(a, key, Samples<Value>::second()));
    EXPECT_EQ(K::get(a, key), Samples<Value>::second());
    EXPECT_FALSE(K::has(a, Samples<Key>::second()));

    EXPECT_TRUE(K::erase(a, key));
    EXPECT_FALSE(K::has(a, key));
    EXPECT_EQ(K::get(a, key), Value());
    EXPECT_FALSE(K::erase(a, key));

    EXPECT_FALSE(K::set(a, key, Samples<Value>::first())) << "a deleted key is new again";
    // Two stores of a new key took place, yet the table has one slot, because the second went into
    // the slot the deletion had freed.
    EXPECT_EQ(K::table(a).keys->size(), 1u) << "the freed slot is reused";
}

TYPED_TEST(AttributeKind, InvalidKeyIsReportedAndChangesNothing) {
    using K = TypeParam;
    using Key = typename K::Key;
    using Value = typename K::Value;
    const Key bad = Samples<Key>::invalid();
    vz_Attribute a;
    ErrorCapture cap;

    EXPECT_FALSE(K::set(a, bad, Samples<Value>::first()));
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Attribute", K::setName, 1, "Key Value Error."));
    // ASSERT rather than EXPECT, since table() below dereferences the record and would crash on
    // null.
    ASSERT_NE(a.getAttrData(), nullptr) << "the first store creates the record even for a bad key";
    EXPECT_EQ(K::table(a).keys, nullptr);
    EXPECT_EQ(K::table(a).values, nullptr);
    EXPECT_FALSE(K::has(a, bad));
}

// Deleting overwrites the key with the marker but leaves the value in its slot. A plain search for
// the marker would find that slot, so has, get and delete must reject the invalid key themselves.
TYPED_TEST(AttributeKind, FreeSlotMarkerNeverMatchesAsAKey) {
    using K = TypeParam;
    using Key = typename K::Key;
    using Value = typename K::Value;
    const Key bad = Samples<Key>::invalid();
    vz_Attribute a;
    K::set(a, Samples<Key>::first(), Samples<Value>::first());
    ASSERT_TRUE(K::erase(a, Samples<Key>::first()));
    ASSERT_EQ(K::table(a).keys->at(0), bad) << "the deleted key's slot holds the marker";

    EXPECT_FALSE(K::has(a, bad));
    EXPECT_EQ(K::get(a, bad), Value()) << "the stale value must stay hidden";
    EXPECT_FALSE(K::erase(a, bad));
}

// Covers copy construction and assignment together, as each has to duplicate the tables. The
// target of the assignment is filled beforehand to show that its old contents go.
TYPED_TEST(AttributeKind, CopyOwnsItsOwnTables) {
    using K = TypeParam;
    using Key = typename K::Key;
    using Value = typename K::Value;
    const Key key = Samples<Key>::first();
    vz_Attribute original;
    K::set(original, key, Samples<Value>::first());

    vz_Attribute copy(original);
    vz_Attribute assigned;
    K::set(assigned, Samples<Key>::second(), Samples<Value>::second());
    assigned = original;
    EXPECT_NE(copy.getAttrData(), original.getAttrData());
    EXPECT_NE(K::table(copy).keys, K::table(original).keys);
    EXPECT_FALSE(K::has(assigned, Samples<Key>::second())) << "assignment replaces the old values";

    // Changes are made on both sides: a store in the original must not reach the copies, and a
    // deletion in one copy must not reach the original or the other copy.
    K::set(original, key, Samples<Value>::second());
    EXPECT_EQ(K::get(copy, key), Samples<Value>::first());
    EXPECT_EQ(K::get(assigned, key), Samples<Value>::first());
    K::erase(copy, key);
    EXPECT_TRUE(K::has(original, key));
    EXPECT_TRUE(K::has(assigned, key));
}

TEST(Attribute, SlotReuseTakesTheLowestFreeSlotAndOverwritesItsStaleValue) {
    vz_Attribute a;
    a.setAttrIS(1, "one");
    a.setAttrIS(2, "two");
    a.setAttrIS(3, "three");
    a.setAttrIS(4, "four");
    // The two deletions leave the keys as 1, -1, -1, 4. Key 3 is freed first, so reusing slots in
    // the order they were freed would put 9 in slot 2 instead of slot 1.
    ASSERT_TRUE(a.deleteAttrIS(3));
    ASSERT_TRUE(a.deleteAttrIS(2));

    EXPECT_FALSE(a.setAttrIS(9, "nine"));
    const vz_AttrKind<int, std::string>& is = a.getAttrData()->is;
    EXPECT_EQ(*is.keys, (std::vector<int>{1, 9, -1, 4}));
    EXPECT_EQ(is.values->at(1), "nine");
    EXPECT_EQ(is.values->at(2), "three") << "a free slot keeps its stale value until reused";
    EXPECT_FALSE(a.hasAttrIS(2));
    EXPECT_EQ(a.getAttrIS(9), "nine");

    // Key 5 takes the last free slot, index 2. No slot is left for key 6, so it is appended and
    // the table grows to five.
    EXPECT_FALSE(a.setAttrIS(5, "five"));
    EXPECT_FALSE(a.setAttrIS(6, "six"));
    EXPECT_EQ(*is.keys, (std::vector<int>{1, 9, 5, 4, 6}));
    EXPECT_EQ(*is.values, (std::vector<std::string>{"one", "nine", "five", "four", "six"}));
}

TEST(Attribute, KindsAreIndependentForTheSameKey) {
    vz_Attribute a;
    EXPECT_FALSE(a.setAttrII(3, 7));
    EXPECT_FALSE(a.hasAttrID(3));
    EXPECT_FALSE(a.hasAttrIS(3));
    EXPECT_EQ(a.getAttrData()->id.keys, nullptr) << "a kind's tables appear on its first store";
    EXPECT_FALSE(a.setAttrID(3, 2.5));
    EXPECT_FALSE(a.setAttrIS(3, "x"));
    // The text "1" and the integer 1 in the store below belong to different kinds, so neither may
    // overwrite the other.
    EXPECT_FALSE(a.setAttrSI("1", 4));
    EXPECT_FALSE(a.setAttrII(1, 5));

    EXPECT_EQ(a.getAttrII(3), 7);
    EXPECT_EQ(a.getAttrID(3), 2.5);
    EXPECT_EQ(a.getAttrIS(3), "x");
    EXPECT_EQ(a.getAttrSI("1"), 4);
    EXPECT_EQ(a.getAttrII(1), 5);

    EXPECT_TRUE(a.deleteAttrID(3));
    EXPECT_EQ(a.getAttrII(3), 7);
    EXPECT_EQ(a.getAttrIS(3), "x");
}

TEST(Attribute, StringKeysCompareByteForByte) {
    vz_Attribute a;
    a.setAttrSD("Mass", 2.0);
    // The explicit length keeps the zero byte and what follows it; built from the bare literal,
    // the string would end after "a". The lookup of "a" below must therefore fail.
    a.setAttrSS(std::string("a\0b", 3), "with nul");
    // Each differs from "Mass" in case, in a space at either end or by a missing last letter, so
    // folding case, trimming or matching prefixes would be noticed.
    const std::string near[] = {"mass", "MASS", "Mass ", " Mass", "Mas"};
    for (const std::string& key : near) EXPECT_FALSE(a.hasAttrSD(key)) << '"' << key << '"';
    EXPECT_EQ(a.getAttrSD("Mass"), 2.0);
    EXPECT_FALSE(a.hasAttrSS("a"));
    EXPECT_EQ(a.getAttrSS(std::string("a\0b", 3)), "with nul");
}

TEST(Attribute, ClearAllAttrDropsEveryTableButKeepsTheRecord) {
    // Clearing an object that has no record must not create one.
    vz_Attribute fresh;
    fresh.clearAllAttr();
    EXPECT_EQ(fresh.getAttrData(), nullptr);

    vz_Attribute a;
    a.setAttrII(1, 1);
    a.setAttrID(1, 1.0);
    a.setAttrIS(1, "1");
    a.setAttrSI("k", 1);
    a.setAttrSD("k", 1.0);
    a.setAttrSS("k", "1");
    a.clearAllAttr();

    const vz_Attribute_Data* record = a.getAttrData();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(!record->ii.keys && !record->id.keys && !record->is.keys && !record->si.keys &&
                !record->sd.keys && !record->ss.keys);
    EXPECT_TRUE(!record->ii.values && !record->id.values && !record->is.values &&
                !record->si.values && !record->sd.values && !record->ss.values);
    EXPECT_FALSE(a.hasAttrII(1) || a.hasAttrID(1) || a.hasAttrIS(1) || a.hasAttrSI("k") ||
                 a.hasAttrSD("k") || a.hasAttrSS("k"));

    EXPECT_FALSE(a.setAttrSS("k", "again"));
    // The same address shows that the store after clearing filled the old record rather than
    // allocating another.
    EXPECT_EQ(a.getAttrData(), record);
}

TEST(Attribute, CopyOfAnObjectWithoutRecordHasNoneAndSelfAssignmentIsHarmless) {
    vz_Attribute empty;
    vz_Attribute copy(empty);
    EXPECT_EQ(copy.getAttrData(), nullptr);

    vz_Attribute filled;
    filled.setAttrII(1, 2);
    // Assigning from an object without a record removes the target's record altogether, unlike
    // clearAllAttr(), which keeps it.
    filled = empty;
    EXPECT_EQ(filled.getAttrData(), nullptr);

    empty.setAttrII(4, 8);
    // Going through a reference assigns the object to itself without writing empty = empty, which
    // some compilers warn about. An assignment that freed its own tables before copying them would
    // lose the value here.
    const vz_Attribute& alias = empty;
    empty = alias;
    EXPECT_EQ(empty.getAttrII(4), 8) << "self-assignment keeps the values";
}

TEST(Attribute, MoveTransfersTheRecord) {
    vz_Attribute source;
    source.setAttrSD("Mass", 2.0);
    // Noted before the move, because the test compares addresses: the target must take over this
    // very record, not a copy of it.
    const vz_Attribute_Data* record = source.getAttrData();
    vz_Attribute target(std::move(source));
    EXPECT_EQ(target.getAttrData(), record);
    EXPECT_EQ(target.getAttrSD("Mass"), 2.0);
}

}  // namespace
