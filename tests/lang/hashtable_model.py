#!/usr/bin/env python3
"""Reference model of lang::Hashtable<lang::String, int>, written from the
table's rules with the head of every chain stored in the bucket array.

Prints a script of operations and the states they must lead to, one per line:
  default V          set the default value
  put KEY V          put(KEY, V)
  index KEY          operator[](KEY), value unused
  set KEY V          operator[](KEY) = V
  remove KEY         remove(KEY)
  clear              clear()
  copy               assign the table to a new one, then that one back
  check CAP COUNT COLLISIONS KEY=V ...   capacity, size, collisions and the
                     iteration order
KEY is 'k' followed by the key's bytes in hex ('k' alone: the empty key).
"""

import sys

PRIMES = [37, 67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65543, 129403]


def string_hash(key):
    h = 0
    for b in key:
        if b >= 0x80:
            b -= 256
        h = (h * 31 + b) & 0xFFFFFFFF
    return h


def grown_capacity(capacity):
    for p in PRIMES:
        if p > capacity:
            return p
    return (capacity + 129403) | 1


class Entry:
    __slots__ = ("key", "value", "next", "used")

    def __init__(self):
        self.key = b""
        self.value = 0
        self.next = None
        self.used = False


class Table:
    def __init__(self):
        self.capacity = 0
        self.buckets = []
        self.count = 0
        self.threshold = 0
        self.default = 0
        self.collisions = 0

    def get_entry(self, buckets, capacity, key):
        head = buckets[(string_hash(key) & 0x7FFFFFFF) % capacity]
        candidate = None
        e = head
        while e is not None:
            if e.used and e.key == key:
                return e
            if not e.used:
                candidate = e
            e = e.next
        if candidate is not None:
            candidate.key = key
            candidate.value = self.default
            return candidate
        self.collisions += 1
        e = Entry()
        e.next = head.next
        head.next = e
        e.key = key
        e.value = self.default
        return e

    def rehash(self):
        capacity = grown_capacity(self.capacity)
        buckets = [Entry() for _ in range(capacity)]
        self.collisions = 0
        for head in self.buckets:
            e = head
            while e is not None:
                if e.used:
                    n = self.get_entry(buckets, capacity, e.key)
                    n.value = e.value
                    n.used = True
                e = e.next
        self.buckets = buckets
        self.capacity = capacity
        self.threshold = int(0.75 * capacity)

    def find_or_insert(self, key):
        if self.count + 1 >= self.threshold:
            self.rehash()
        e = self.get_entry(self.buckets, self.capacity, key)
        if not e.used:
            e.used = True
            self.count += 1
        return e

    def put(self, key, value):
        self.find_or_insert(key).value = value

    def remove(self, key):
        if self.capacity == 0:
            return
        prev = None
        e = self.buckets[(string_hash(key) & 0x7FFFFFFF) % self.capacity]
        while e is not None:
            if e.used and e.key == key:
                e.used = False
                e.key = b""
                e.value = 0
                self.count -= 1
                if prev is not None:
                    prev.next = e.next
                return
            prev = e
            e = e.next

    def clear(self):
        for head in self.buckets:
            e = head
            while e is not None:
                if e.used:
                    e.used = False
                    e.key = b""
                    e.value = 0
                e = e.next
        self.count = 0

    def entries(self):
        for head in self.buckets:
            e = head
            while e is not None:
                if e.used:
                    yield e
                e = e.next

    def copy(self):
        t = Table()
        t.default = self.default
        t.capacity = self.capacity
        t.buckets = [Entry() for _ in range(self.capacity)]
        t.threshold = int(0.75 * self.capacity)
        for e in self.entries():
            n = t.get_entry(t.buckets, t.capacity, e.key)
            n.value = e.value
            n.used = True
            t.count += 1
        return t


class Lcg:
    def __init__(self, seed):
        self.state = seed

    def below(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & (2**64 - 1)
        return (self.state >> 33) % n


def token(key):
    return "k" + key.hex()


def main():
    out = []
    rnd = Lcg(20240611)
    alphabet = b"abcdefghijklmnopqrstuvwxyz0123456789_" + bytes([0x80, 0x9F, 0xC3, 0xE9, 0xFF])
    keys = []
    for i in range(400):
        if i % 7 == 0:
            key = b"object_%d" % i  # shared prefixes
        else:
            key = bytes(alphabet[rnd.below(len(alphabet))] for _ in range(rnd.below(24)))
        keys.append(key)

    t = Table()

    def check():
        items = "".join(" %s=%d" % (token(e.key), e.value) for e in t.entries())
        out.append("check %d %d %d%s" % (t.capacity, t.count, t.collisions, items))

    t.default = -1
    out.append("default -1")
    check()
    for step in range(2000):
        key = keys[rnd.below(len(keys))]
        op = rnd.below(100)
        # Mostly insertions first, so that the table grows to 521 buckets;
        # then as many removals as insertions.
        inserts = 85 if step < 1000 else 60
        if op < inserts * 6 // 10:
            t.put(key, step)
            out.append("put %s %d" % (token(key), step))
        elif op < inserts * 8 // 10:
            t.find_or_insert(key)
            out.append("index %s" % token(key))
        elif op < inserts:
            t.find_or_insert(key).value = step
            out.append("set %s %d" % (token(key), step))
        elif op < 99:
            t.remove(key)
            out.append("remove %s" % token(key))
        elif step % 2 == 0:
            t.clear()
            out.append("clear")
        else:
            t = t.copy().copy()
            out.append("copy")
        if step % 20 == 0:
            check()
    check()
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
