#ifndef LANG_HASHTABLE_H
#define LANG_HASHTABLE_H

#include "lang/Allocate.h"
#include "lang/Growth.h"
#include "lang/Hash.h"
#include "lang/Object.h"

namespace lang {

// Chained hash table, load factor 0.75, bucket counts by grownBucketCount
// (37, 67, 131, ... 129403, then steps of 129403). Keys are equal by ==
// (lang::String: compareTo), the bucket of hash h is (h & 0x7fffffff) mod
// the bucket count. Keys and values are held by value: a lang::Ptr value
// holds one reference, a raw pointer is not owned.
//
// Chains: the first entry of a bucket (its head) stays in place for as long
// as the bucket array lives, also when its key is removed (it becomes a free
// slot); every further entry is linked directly behind the head. A key that
// needs a slot takes the last free entry met on its chain, else a new entry
// behind the head. remove unlinks and frees entries other than heads; clear
// turns every entry into a free slot.
//
// Growth: before every insertion attempt (put or operator[], also for a key
// already present) at which count + 1 >= threshold, the table takes the next
// bucket count and relinks its used entries, visiting the old buckets in
// index order and each chain from its head, by the rule above; free entries
// are dropped. Iteration walks the buckets in index order, each chain in link
// order, so its order follows from the bucket count and the history of
// insertions and removals, never from the keys' order.
//
// Entries never move: growth relinks them. A reference from operator[] or from
// an iterator stays valid while its key stays in the table, also across
// growth; remove of that key, clear, assignment and destruction end it.
// Arguments may refer into the table (t.put(k, t[k2]), t[a] = t[b]).
//
// A failed allocation throws lang::OutOfMemoryException and leaves the table
// as it was. Not for concurrent use.
template <class K, class V, class Hash = lang::Hash<K>>
class Hashtable : public Object {
public:
  struct Entry {
    Entry(const K& k, const V& v) : key(k), value(v), next(nullptr), used(false) {}

    K key;
    V value;
    Entry* next; // next entry of the same chain
    bool used;   // false: a free slot, key and value meaningless
  };

  // Walks the used entries:
  //   for (Hashtable::Iterator it(table); it.next();) use(it.key(), it.value());
  // Removing entries other than the current one is allowed on the way;
  // inserting is not (growth reorders the chains).
  template <class Table, class Value>
  class BasicIterator {
  public:
    explicit BasicIterator(Table& table) : table_(&table), index_(-1), entry_(nullptr) {}

    // Moves to the next used entry; false at the end.
    bool next() {
      do {
        if (entry_)
          entry_ = entry_->next;
        while (!entry_ && index_ < table_->capacity_ - 1)
          entry_ = table_->buckets_[++index_];
      } while (entry_ && !entry_->used);
      return entry_ != nullptr;
    }

    const K& key() const { return entry_->key; }
    Value& value() const { return entry_->value; }

  private:
    Table* table_;
    int index_; // bucket of entry_, -1 before the first next
    Entry* entry_;
  };
  using Iterator = BasicIterator<Hashtable, V>;
  using ConstIterator = BasicIterator<const Hashtable, const V>;

  Hashtable()
      : capacity_(0), buckets_(nullptr), loadFactor_(0.75f), count_(0), threshold_(0),
        defaultValue_(), collisions_(0) {}
  Hashtable(const Hashtable& other) : Hashtable() { *this = other; }
  ~Hashtable() override { freeBuckets(buckets_, capacity_); }

  // Replaces the contents by other's: its bucket count, load factor, default
  // value and used entries, inserted in other's iteration order into new
  // buckets by the chain rule.
  Hashtable& operator=(const Hashtable& other);

  // Inserts or overwrites.
  void put(const K& key, const V& value);
  // The key's value, inserted with the default value when absent.
  V& operator[](const K& key);
  // The key's value, the default value when absent; never inserts.
  V get(const K& key) const;
  bool containsKey(const K& key) const;
  // Nothing when the key is absent.
  void remove(const K& key);
  // Frees every entry; the buckets and their chains stay.
  void clear();

  int size() const { return count_; }
  // Bucket count, 0 before the first insertion.
  int capacity() const { return capacity_; }
  // Entries linked behind a head since the last growth (a statistic).
  int collisions() const { return collisions_; }
  const V& defaultValue() const { return defaultValue_; }
  void setDefaultValue(const V& value) { defaultValue_ = value; }

private:
  static int bucketOf(const K& key, int n) {
    unsigned h = static_cast<unsigned>(Hash()(key));
    return static_cast<int>(bucketRemainder(h & 0x7fffffffu, static_cast<unsigned>(n)));
  }
  static Entry** newBuckets(int n) { return allocateArray<Entry*>(n); }
  static void freeBuckets(Entry** buckets, int n);
  // Makes e (unlinked) the head of an empty bucket, else links it behind the head.
  static void link(Entry** bucket, Entry* e, int& collisions);

  // The used entry of key, or null.
  Entry* find(const K& key) const;
  // The used entry of key, or the slot that the key takes, given key and
  // value and still free. Needs buckets.
  Entry* getEntry(const K& key, const V& value);
  // Grows the table and finds or inserts key, a new entry with value (null:
  // the default value). An existing entry is given value when that is not
  // null. Everything that can fail happens before the table changes.
  Entry* grow(const K& key, const V* value);
  // Relinks every used entry into fresh (n buckets), frees the free ones and
  // the old bucket array.
  void rehash(Entry** fresh, int n);

  int capacity_;
  Entry** buckets_; // head of each chain, null while the bucket was never used
  float loadFactor_;
  int count_;
  int threshold_; // loadFactor * capacity, truncated
  V defaultValue_;
  int collisions_;
};

template <class K, class V, class Hash>
Hashtable<K, V, Hash>& Hashtable<K, V, Hash>::operator=(const Hashtable& other) {
  if (this == &other)
    return *this;
  int n = other.capacity_;
  Entry** fresh = n > 0 ? newBuckets(n) : nullptr;
  int collisions = 0;
  try {
    for (ConstIterator it(other); it.next();) {
      Entry* e = allocate<Entry>(it.key(), it.value());
      e->used = true;
      link(fresh + bucketOf(e->key, n), e, collisions);
    }
    defaultValue_ = other.defaultValue_;
  } catch (...) {
    freeBuckets(fresh, n);
    throw;
  }
  freeBuckets(buckets_, capacity_);
  capacity_ = n;
  buckets_ = fresh;
  loadFactor_ = other.loadFactor_;
  count_ = other.count_;
  threshold_ = static_cast<int>(loadFactor_ * static_cast<float>(n));
  collisions_ = collisions;
  return *this;
}

template <class K, class V, class Hash>
void Hashtable<K, V, Hash>::put(const K& key, const V& value) {
  if (count_ >= threshold_ - 1) {
    grow(key, &value);
    return;
  }
  Entry* e = getEntry(key, value);
  if (!e->used) {
    e->used = true;
    ++count_;
  } else if (&e->value != &value) {
    e->value = value;
  }
}

template <class K, class V, class Hash>
V& Hashtable<K, V, Hash>::operator[](const K& key) {
  if (count_ >= threshold_ - 1)
    return grow(key, nullptr)->value;
  Entry* e = getEntry(key, defaultValue_);
  if (!e->used) {
    e->used = true;
    ++count_;
  }
  return e->value;
}

template <class K, class V, class Hash>
V Hashtable<K, V, Hash>::get(const K& key) const {
  const Entry* e = find(key);
  return e ? e->value : defaultValue_;
}

template <class K, class V, class Hash>
bool Hashtable<K, V, Hash>::containsKey(const K& key) const {
  return count_ > 0 && find(key) != nullptr;
}

template <class K, class V, class Hash>
void Hashtable<K, V, Hash>::remove(const K& key) {
  if (capacity_ == 0)
    return;
  Entry* prev = nullptr;
  for (Entry* e = buckets_[bucketOf(key, capacity_)]; e; prev = e, e = e->next) {
    if (e->used && e->key == key) {
      // key may be e->key: not read from here on.
      e->used = false;
      --count_;
      if (prev) {
        prev->next = e->next;
        delete e;
      } else {
        e->key = K();
        e->value = V();
      }
      return;
    }
  }
}

template <class K, class V, class Hash>
void Hashtable<K, V, Hash>::clear() {
  for (int i = 0; i < capacity_; ++i) {
    for (Entry* e = buckets_[i]; e; e = e->next) {
      if (e->used) {
        e->used = false;
        --count_;
        e->key = K();
        e->value = V();
      }
    }
  }
}

template <class K, class V, class Hash>
void Hashtable<K, V, Hash>::freeBuckets(Entry** buckets, int n) {
  for (int i = 0; i < n; ++i) {
    for (Entry* e = buckets[i]; e;) {
      Entry* next = e->next;
      delete e;
      e = next;
    }
  }
  delete[] buckets;
}

template <class K, class V, class Hash>
void Hashtable<K, V, Hash>::link(Entry** bucket, Entry* e, int& collisions) {
  Entry* head = *bucket;
  if (!head) {
    e->next = nullptr;
    *bucket = e;
  } else {
    e->next = head->next;
    head->next = e;
    ++collisions;
  }
}

template <class K, class V, class Hash>
typename Hashtable<K, V, Hash>::Entry* Hashtable<K, V, Hash>::find(const K& key) const {
  if (capacity_ == 0)
    return nullptr;
  for (Entry* e = buckets_[bucketOf(key, capacity_)]; e; e = e->next)
    if (e->used && e->key == key)
      return e;
  return nullptr;
}

template <class K, class V, class Hash>
typename Hashtable<K, V, Hash>::Entry* Hashtable<K, V, Hash>::getEntry(const K& key,
                                                                       const V& value) {
  Entry** bucket = buckets_ + bucketOf(key, capacity_);
  Entry* slot = nullptr;
  for (Entry* e = *bucket; e; e = e->next) {
    if (!e->used)
      slot = e;
    else if (e->key == key)
      return e;
  }
  if (slot) {
    slot->key = key;
    slot->value = value;
    return slot;
  }
  Entry* e = allocate<Entry>(key, value);
  link(bucket, e, collisions_);
  return e;
}

template <class K, class V, class Hash>
typename Hashtable<K, V, Hash>::Entry* Hashtable<K, V, Hash>::grow(const K& key,
                                                                   const V* value) {
  int n = grownBucketCount(capacity_);
  Entry** fresh = newBuckets(n);
  Entry* e = find(key);
  try {
    if (!e)
      e = allocate<Entry>(key, value ? *value : defaultValue_);
    else if (value && &e->value != value)
      e->value = *value;
  } catch (...) {
    delete[] fresh;
    throw;
  }
  // From here on nothing fails, and key and value (which may be free slots
  // that rehash drops) are not read again.
  rehash(fresh, n);
  if (!e->used) {
    link(buckets_ + bucketOf(e->key, capacity_), e, collisions_);
    e->used = true;
    ++count_;
  }
  return e;
}

template <class K, class V, class Hash>
void Hashtable<K, V, Hash>::rehash(Entry** fresh, int n) {
  int collisions = 0;
  for (int i = 0; i < capacity_; ++i) {
    for (Entry* e = buckets_[i]; e;) {
      Entry* next = e->next;
      if (e->used)
        link(fresh + bucketOf(e->key, n), e, collisions);
      else
        delete e;
      e = next;
    }
  }
  delete[] buckets_;
  capacity_ = n;
  buckets_ = fresh;
  threshold_ = static_cast<int>(loadFactor_ * static_cast<float>(n));
  collisions_ = collisions;
}

} // namespace lang

#endif
