// SPDX-License-Identifier: MIT
#include <vz/base/vz_Attribute.h>

#include <cstddef>

#include <vz/base/vz_Error.h>

// The six kinds differ only in their key and value types, so every operation
// is written once as a template over the kind's member of vz_Attribute_Data.

namespace {

// Pointer to one of the six tables inside the record. Passing, say, &vz_Attribute_Data::id picks
// the table and also fixes K as int and V as double.
template <typename K, typename V>
using KindMember = vz_AttrKind<K, V> vz_Attribute_Data::*;

// The largest std::size_t value, which no vector index reaches, so it cannot be mistaken for a
// slot.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

// Negative integers and the empty string are the free-slot markers, so they
// can never be keys: a lookup with one must not land on a free slot.
bool isUsableKey(int key) {
    return key >= 0;
}
bool isUsableKey(const std::string& key) {
    return !key.empty();
}

// Must write a value that isUsableKey rejects, because storeValue uses that check to recognise a
// free slot.
void markFree(int& key) {
    key = -1;
}
void markFree(std::string& key) {
    key.clear();
}

// Linear search from slot 0, free slots included; kNoSlot when absent.
template <typename K, typename V>
std::size_t findSlot(const vz_Attribute_Data* data, KindMember<K, V> member, const K& key) {
    if (!data || !isUsableKey(key)) return kNoSlot;
    // Null before the kind's first store and again after clearAllAttr().
    const std::vector<K>* keys = (data->*member).keys.get();
    if (!keys) return kNoSlot;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        // The first match is the only one, as storeValue looks a key up before adding it.
        if ((*keys)[i] == key) return i;
    }
    return kNoSlot;
}

template <typename K, typename V>
bool storeValue(std::unique_ptr<vz_Attribute_Data>& data, KindMember<K, V> member, const K& key,
                const V& value, const char* method) {
    // The record is created before the key is checked, so even a refused key leaves the object
    // with a record and getAttrData() no longer null.
    if (!data) data = std::make_unique<vz_Attribute_Data>();
    if (!isUsableKey(key)) {
        putError("vz_Attribute", method, 1, "Key Value Error.");
        return false;
    }
    vz_AttrKind<K, V>& kind = (*data).*member;
    // The whole array is searched before a free slot is considered. With keys {-1, 7}, storing 7
    // must replace slot 1; taking free slot 0 first would leave 7 in the table twice.
    const std::size_t found = findSlot(data.get(), member, key);
    if (found != kNoSlot) {
        (*kind.values)[found] = value;
        return true;
    }
    // Both arrays are made together, so code that finds a key can use values without a null check
    // of its own.
    if (!kind.keys) {
        kind.keys = std::make_unique<std::vector<K>>();
        kind.values = std::make_unique<std::vector<V>>();
    }
    std::vector<K>& keys = *kind.keys;
    std::vector<V>& values = *kind.values;
    // The lowest free slot is reused before the arrays grow: storing 6 into keys {4, -1, 9} gives
    // {4, 6, 9}, while {4, 9} becomes {4, 9, 6}.
    std::size_t slot = 0;
    while (slot < keys.size() && isUsableKey(keys[slot])) ++slot;
    if (slot < keys.size()) {
        keys[slot] = key;
    } else {
        keys.push_back(key);
    }
    // A reused slot still holds the stale value of the deleted key.
    if (slot < values.size()) {
        values[slot] = value;
    } else {
        values.push_back(value);
    }
    // False means that nothing was replaced, not that the store failed; a refused key also returns
    // false, but reports an error first.
    return false;
}

template <typename K, typename V>
V readValue(const vz_Attribute_Data* data, KindMember<K, V> member, const K& key) {
    const std::size_t slot = findSlot(data, member, key);
    // V() is 0, 0.0 or an empty string, so a caller cannot tell a missing key from a stored value
    // of that kind without the matching hasAttr call.
    if (slot == kNoSlot) return V();
    return (*(data->*member).values)[slot];
}

template <typename K, typename V>
bool eraseKey(vz_Attribute_Data* data, KindMember<K, V> member, const K& key) {
    const std::size_t slot = findSlot(data, member, key);
    if (slot == kNoSlot) return false;
    // Only the key changes. The value stays in memory until the slot is reused or the tables are
    // released, and the other slots keep their positions.
    markFree((*(data->*member).keys)[slot]);
    return true;
}

}  // namespace

// A kind added to the record must be released here too, or clearAllAttr() would leave its values
// in place.
void vz_Attribute_Data::releaseTables() {
    ii.release();
    id.release();
    is.release();
    si.release();
    sd.release();
    ss.release();
}

vz_Attribute::vz_Attribute(const vz_Attribute& other)
    : data(other.data ? std::make_unique<vz_Attribute_Data>(*other.data) : nullptr) {}

vz_Attribute& vz_Attribute::operator=(const vz_Attribute& other) {
    if (this != &other) {
        // The new record is complete before the old one is freed, so if copying throws, this
        // object keeps its values. The self check above only saves a needless copy.
        data = other.data ? std::make_unique<vz_Attribute_Data>(*other.data) : nullptr;
    }
    return *this;
}

// The six setters differ only in the table they name and the method name given to the error
// report. Tables are independent: key 3 can hold an integer here and a double through setAttrID at
// the same time.
bool vz_Attribute::setAttrII(int key, int value) {
    return storeValue(data, &vz_Attribute_Data::ii, key, value, "setAttrII");
}
bool vz_Attribute::setAttrID(int key, double value) {
    return storeValue(data, &vz_Attribute_Data::id, key, value, "setAttrID");
}
bool vz_Attribute::setAttrIS(int key, const std::string& value) {
    return storeValue(data, &vz_Attribute_Data::is, key, value, "setAttrIS");
}
bool vz_Attribute::setAttrSI(const std::string& key, int value) {
    return storeValue(data, &vz_Attribute_Data::si, key, value, "setAttrSI");
}
bool vz_Attribute::setAttrSD(const std::string& key, double value) {
    return storeValue(data, &vz_Attribute_Data::sd, key, value, "setAttrSD");
}
bool vz_Attribute::setAttrSS(const std::string& key, const std::string& value) {
    return storeValue(data, &vz_Attribute_Data::ss, key, value, "setAttrSS");
}

int vz_Attribute::getAttrII(int key) const {
    return readValue(data.get(), &vz_Attribute_Data::ii, key);
}
double vz_Attribute::getAttrID(int key) const {
    return readValue(data.get(), &vz_Attribute_Data::id, key);
}
std::string vz_Attribute::getAttrIS(int key) const {
    return readValue(data.get(), &vz_Attribute_Data::is, key);
}
int vz_Attribute::getAttrSI(const std::string& key) const {
    return readValue(data.get(), &vz_Attribute_Data::si, key);
}
double vz_Attribute::getAttrSD(const std::string& key) const {
    return readValue(data.get(), &vz_Attribute_Data::sd, key);
}
std::string vz_Attribute::getAttrSS(const std::string& key) const {
    return readValue(data.get(), &vz_Attribute_Data::ss, key);
}

// Looks for the key itself, so it is true for a stored 0, which getAttrII alone cannot tell from a
// missing key.
bool vz_Attribute::hasAttrII(int key) const {
    return findSlot(data.get(), &vz_Attribute_Data::ii, key) != kNoSlot;
}
bool vz_Attribute::hasAttrID(int key) const {
    return findSlot(data.get(), &vz_Attribute_Data::id, key) != kNoSlot;
}
bool vz_Attribute::hasAttrIS(int key) const {
    return findSlot(data.get(), &vz_Attribute_Data::is, key) != kNoSlot;
}
bool vz_Attribute::hasAttrSI(const std::string& key) const {
    return findSlot(data.get(), &vz_Attribute_Data::si, key) != kNoSlot;
}
bool vz_Attribute::hasAttrSD(const std::string& key) const {
    return findSlot(data.get(), &vz_Attribute_Data::sd, key) != kNoSlot;
}
bool vz_Attribute::hasAttrSS(const std::string& key) const {
    return findSlot(data.get(), &vz_Attribute_Data::ss, key) != kNoSlot;
}

bool vz_Attribute::deleteAttrII(int key) {
    return eraseKey(data.get(), &vz_Attribute_Data::ii, key);
}
bool vz_Attribute::deleteAttrID(int key) {
    return eraseKey(data.get(), &vz_Attribute_Data::id, key);
}
bool vz_Attribute::deleteAttrIS(int key) {
    return eraseKey(data.get(), &vz_Attribute_Data::is, key);
}
bool vz_Attribute::deleteAttrSI(const std::string& key) {
    return eraseKey(data.get(), &vz_Attribute_Data::si, key);
}
bool vz_Attribute::deleteAttrSD(const std::string& key) {
    return eraseKey(data.get(), &vz_Attribute_Data::sd, key);
}
bool vz_Attribute::deleteAttrSS(const std::string& key) {
    return eraseKey(data.get(), &vz_Attribute_Data::ss, key);
}

void vz_Attribute::clearAllAttr() {
    // Without a record there is nothing to clear. Afterwards the next store of a kind creates its
    // arrays anew.
    if (data) data->releaseTables();
}
