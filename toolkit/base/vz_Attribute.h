// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <vz/base/vz_Export.h>

// One kind of attribute: a key array and a value array of equal length, where
// value slot i belongs to key slot i. A key slot holding -1 (integer keys) or
// the empty string (string keys) is free; its value slot is stale until reused.
// Both arrays are created together on the first store of the kind and never
// shrink. Copying copies the arrays, never the pointers.
template <typename K, typename V>
struct vz_AttrKind {
    std::unique_ptr<std::vector<K>> keys;    // owned; null until the first store
    std::unique_ptr<std::vector<V>> values;  // owned; created with keys

    // Without arrays, as before the first store.
    vz_AttrKind() = default;
    // Deep copies: the copy gets arrays of its own.
    vz_AttrKind(const vz_AttrKind& other)
        : keys(other.keys ? std::make_unique<std::vector<K>>(*other.keys) : nullptr),
          values(other.values ? std::make_unique<std::vector<V>>(*other.values) : nullptr) {}
    vz_AttrKind& operator=(const vz_AttrKind& other) {
        vz_AttrKind copy(other);
        keys.swap(copy.keys);
        values.swap(copy.values);
        return *this;
    }
    // Moves hand the arrays over and leave the source without them.
    vz_AttrKind(vz_AttrKind&&) noexcept = default;
    vz_AttrKind& operator=(vz_AttrKind&&) noexcept = default;

    // Frees both arrays; the kind is as it was before its first store.
    void release() {
        keys.reset();
        values.reset();
    }
};

// The tables behind one object's attributes, six (key, value) kinds named by
// key type then value type: I integer, D double, S string.
class VZ_EXPORT vz_Attribute_Data {
public:
    // Every kind without arrays.
    vz_Attribute_Data() = default;
    // Copies all six kinds.
    vz_Attribute_Data(const vz_Attribute_Data&) = default;  // deep: each kind copies its arrays
    vz_Attribute_Data& operator=(const vz_Attribute_Data&) = default;
    // Frees every array.
    virtual ~vz_Attribute_Data() = default;

    void releaseTables();  // destroys all twelve arrays

    // The six kinds, named key type then value type (ii: integer keys to
    // integer values, sd: string keys to double values, ...).
    vz_AttrKind<int, int> ii;
    vz_AttrKind<int, double> id;
    vz_AttrKind<int, std::string> is;
    vz_AttrKind<std::string, int> si;
    vz_AttrKind<std::string, double> sd;
    vz_AttrKind<std::string, std::string> ss;
};

// User-defined values stored under integer or string keys. The toolkit never
// reads them; they belong to the application. Integer keys must be 0 or
// greater and string keys non-empty; strings compare byte for byte.
class VZ_EXPORT vz_Attribute {
public:
    // No data record until the first store.
    vz_Attribute() = default;
    // A copy gets its own deep copy of the tables: two objects never share
    // one data record, so neither can change or free the other's values.
    vz_Attribute(const vz_Attribute& other);
    vz_Attribute& operator=(const vz_Attribute& other);
    // A move hands the record over.
    vz_Attribute(vz_Attribute&&) noexcept = default;  // leaves the source without a record
    vz_Attribute& operator=(vz_Attribute&&) noexcept = default;
    // Frees the record with every value in it.
    virtual ~vz_Attribute() = default;

    // Store: true if a value under the key was replaced, false for a new or
    // invalid key (the latter is reported as "Key Value Error.").
    bool setAttrII(int key, int value);
    bool setAttrID(int key, double value);
    bool setAttrIS(int key, const std::string& value);
    bool setAttrSI(const std::string& key, int value);
    bool setAttrSD(const std::string& key, double value);
    bool setAttrSS(const std::string& key, const std::string& value);

    // Read: the stored value, or 0, 0.0 or "" when there is none.
    int getAttrII(int key) const;
    double getAttrID(int key) const;
    std::string getAttrIS(int key) const;
    int getAttrSI(const std::string& key) const;
    double getAttrSD(const std::string& key) const;
    std::string getAttrSS(const std::string& key) const;

    // Whether a value is stored under the key (false for an invalid key, with
    // no report). Keys are searched linearly.
    bool hasAttrII(int key) const;
    bool hasAttrID(int key) const;
    bool hasAttrIS(int key) const;
    bool hasAttrSI(const std::string& key) const;
    bool hasAttrSD(const std::string& key) const;
    bool hasAttrSS(const std::string& key) const;

    // Delete frees the key's slot for reuse; true if a value was removed.
    bool deleteAttrII(int key);
    bool deleteAttrID(int key);
    bool deleteAttrIS(int key);
    bool deleteAttrSI(const std::string& key);
    bool deleteAttrSD(const std::string& key);
    bool deleteAttrSS(const std::string& key);

    // Removes every value of all six kinds; the data record itself remains.
    void clearAllAttr();

    // Read-only view of the tables for inspection; null before the first store.
    const vz_Attribute_Data* getAttrData() const { return data.get(); }

private:
    std::unique_ptr<vz_Attribute_Data> data;  // owned; created by the first setAttr call
};
