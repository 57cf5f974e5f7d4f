// Lists, the pointer array, the string map and the record arrays.
#include "framework/core/Containers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Makes list values out of small integers. They are compared but never dereferenced, so no objects
// have to stand behind them.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

// GetNext returns the element at pos and moves pos on, so the walk ends when stepping past the
// tail leaves pos null.
std::vector<intptr_t> Items(const CPtrList& list) {
  std::vector<intptr_t> out;
  for (POSITION pos = list.GetHeadPosition(); pos;)
    out.push_back(reinterpret_cast<intptr_t>(list.GetNext(pos)));
  return out;
}

std::vector<std::string> Items(const CStringList& list) {
  std::vector<std::string> out;
  for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos).GetString());
  return out;
}

using V = std::vector<intptr_t>;

TEST(CPtrList, AddsAndInsertsInOrder) {
  CPtrList list;
  list.AddTail(P(2));
  list.AddHead(P(1));
  POSITION three = list.AddTail(P(3));
  list.InsertBefore(three, P(25));
  list.InsertAfter(three, P(4));
  list.InsertBefore(nullptr, P(0));  // null: at the head
  list.InsertAfter(nullptr, P(5));   // null: at the tail
  EXPECT_EQ(Items(list), (V{0, 1, 2, 25, 3, 4, 5}));
  EXPECT_EQ(list.GetCount(), 7);

  POSITION back = list.GetTailPosition();
  // GetPrev answers the element at the position and only then steps back: it returns 5 from the
  // tail, and back is left standing on 4.
  EXPECT_EQ(list.GetPrev(back), P(5));
  EXPECT_EQ(list.GetAt(back), P(4));

  // Takes out a middle node, the head and the tail in turn, since each needs different links
  // mended: 0, 1, 2, 25, 3, 4, 5 becomes 1, 2, 3, 4.
  list.RemoveAt(list.Find(P(25)));
  list.RemoveAt(list.GetHeadPosition());
  list.RemoveAt(list.GetTailPosition());
  EXPECT_EQ(Items(list), (V{1, 2, 3, 4}));
  EXPECT_EQ(list.RemoveHead(), P(1));
  EXPECT_EQ(list.RemoveTail(), P(4));
  EXPECT_EQ(Items(list), (V{2, 3}));
}

TEST(CPtrList, FindResumesAfterAPositionAndFindIndexCountsFromTheHead) {
  CPtrList list;
  POSITION first = list.AddTail(P(7));
  list.AddTail(P(8));
  POSITION second = list.AddTail(P(7));
  EXPECT_EQ(list.Find(P(7)), first);
  // The search begins behind the given position. If it began at the position itself, it would
  // answer first again and a loop over all matches would never advance.
  EXPECT_EQ(list.Find(P(7), first), second);
  EXPECT_EQ(list.Find(P(7), second), nullptr);
  EXPECT_EQ(list.Find(P(9)), nullptr);

  EXPECT_EQ(list.FindIndex(0), first);
  EXPECT_EQ(list.FindIndex(2), second);
  EXPECT_EQ(list.FindIndex(3), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
}

TEST(CPtrList, AnEmptiedListGivesBackItsBlocks) {
  CPtrList list;  // 10 nodes per block
  // The eleventh node is one more than a block holds, which is what brings in the second block.
  for (int i = 0; i < 11; ++i) list.AddTail(P(i));
  EXPECT_EQ(list.GetBlockCount(), 2);
  while (!list.IsEmpty()) list.RemoveHead();
  EXPECT_EQ(list.GetBlockCount(), 0);
  list.AddTail(P(1));
  EXPECT_EQ(list.GetBlockCount(), 1);
  EXPECT_EQ(Items(list), (V{1}));
  // Removing from an empty list answers null and changes nothing.
  CPtrList empty;
  EXPECT_EQ(empty.RemoveHead(), nullptr);
  EXPECT_EQ(empty.RemoveTail(), nullptr);
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST(CPtrList, AddListKeepsTheOtherListsOrderAndMayAddItself) {
  CPtrList a, b;
  a.AddTail(P(1));
  a.AddTail(P(2));
  b.AddTail(P(8));
  b.AddTail(P(9));
  // The elements of b must arrive as 8, 9. Adding them to the head one at a time from the front
  // would turn them round to 9, 8.
  a.AddHeadList(b);
  a.AddTailList(b);
  EXPECT_EQ(Items(a), (V{8, 9, 1, 2, 8, 9}));
  EXPECT_EQ(Items(b), (V{8, 9}));
  // A list added to itself has to stop at the elements it held at the start, as following its own
  // growing end would never finish. Two elements become four here and eight with the next call.
  b.AddTailList(b);
  b.AddHeadList(b);
  EXPECT_EQ(Items(b), (V{8, 9, 8, 9, 8, 9, 8, 9}));
}

TEST(CPtrList, AddTailElementsAppendsInOrderAfterTheNodesAtHand) {
  struct Record {
    char bytes[28];
  };
  Record records[25];
  // The list stores the address of each record and not a copy, so the expected values are
  // addresses that lie sizeof(Record) apart.
  auto at = [&](int i) { return reinterpret_cast<intptr_t>(&records[i]); };
  auto range = [&](int from, int to) {
    V out;
    for (int i = from; i < to; ++i) out.push_back(at(i));
    return out;
  };
  CPtrList list;  // 10 nodes per block
  // A count of zero or less adds nothing and must not allocate a block either.
  list.AddTailElements(records, sizeof(Record), 0);
  list.AddTailElements(records, sizeof(Record), -3);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetBlockCount(), 0);

  // Into an empty list, one block of exactly the count; odd and even
  // counts, since nodes are laid out two at a time.
  for (int n : {1, 2, 7, 24, 25}) {
    CPtrList fresh;
    fresh.AddTailElements(records, sizeof(Record), n);
    EXPECT_EQ(fresh.GetCount(), n);
    EXPECT_EQ(fresh.GetBlockCount(), 1);
    EXPECT_EQ(Items(fresh), range(0, n)) << n;
    // The backward links and the ends hold as well.
    V backward;
    for (POSITION pos = fresh.GetTailPosition(); pos;) backward.push_back(reinterpret_cast<intptr_t>(fresh.GetPrev(pos)));
    EXPECT_EQ(V(backward.rbegin(), backward.rend()), range(0, n)) << n;
    EXPECT_EQ(fresh.GetHead(), &records[0]);
    EXPECT_EQ(fresh.GetTail(), &records[n - 1]);
  }

  // Behind existing nodes: freed nodes and the rest of the newest block go
  // first (five at hand here, so no new block), then one new block.
  CPtrList mixed;
  mixed.AddTail(P(1));
  for (int i = 0; i < 5; ++i) mixed.AddTail(P(2));
  mixed.AddTail(P(3));  // 7 of 10 nodes handed out
  // These two freed nodes and the three not yet handed out make up the five at hand. The list is
  // left with 1, 2, 2, 2, 3.
  mixed.RemoveAt(mixed.Find(P(2)));
  mixed.RemoveAt(mixed.Find(P(2)));
  mixed.AddTailElements(records, sizeof(Record), 5);
  EXPECT_EQ(mixed.GetBlockCount(), 1);
  mixed.AddTailElements(&records[5], sizeof(Record), 3);
  EXPECT_EQ(mixed.GetBlockCount(), 2);
  V expected = {1, 2, 2, 2, 3};
  for (intptr_t p : range(0, 8)) expected.push_back(p);
  EXPECT_EQ(Items(mixed), expected);
  // The back link where the new block joins the list.
  POSITION joint = mixed.FindIndex(10);
  // Five older values and five records come before index 10, so it holds records[5]. GetPrev
  // returns that and moves joint across the block boundary to records[4].
  EXPECT_EQ(mixed.GetPrev(joint), &records[5]);
  EXPECT_EQ(mixed.GetAt(joint), &records[4]);

  // The appended nodes take part in later changes like any others.
  list.AddTailElements(records, sizeof(Record), 25);
  // Index 3 holds records[3], so the 7 lands between it and records[4]. Removing the head and the
  // tail then drops records[0] and records[24].
  list.InsertAfter(list.FindIndex(3), P(7));
  list.RemoveAt(list.FindIndex(0));
  list.RemoveTail();
  list.AddTail(P(8));
  expected = range(1, 4);
  expected.push_back(7);
  for (intptr_t p : range(4, 24)) expected.push_back(p);
  expected.push_back(8);
  EXPECT_EQ(Items(list), expected);
  while (!list.IsEmpty()) list.RemoveHead();
  EXPECT_EQ(list.GetBlockCount(), 0);
}

TEST(CPtrList, FindIndexAgreesWithAWalkFromTheHead) {
  for (int n : {1, 2, 5, 8}) {
    CPtrList list;
    for (int i = 0; i < n; ++i) list.AddTail(P(i));
    int i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
      // GetNext moves pos, so the position of the current node is saved first to compare with
      // FindIndex.
      POSITION here = pos;
      list.GetNext(pos);
      EXPECT_EQ(list.FindIndex(i), here) << n << " " << i;
    }
    // An index equal to the count is one past the tail and has no node.
    EXPECT_EQ(list.FindIndex(n), nullptr);
  }
}

TEST(CStringList, OwnsItsStrings) {
  CStringList list;
  CString shared("shared");
  // This string also lives outside the list. Its element is later removed at index 2, and the last
  // check shows that destroying the element leaves the outer text intact.
  list.AddTail(shared);
  list.AddHead("head");
  POSITION pos = list.AddTail(CString("tail"));
  list.InsertBefore(pos, "before tail");
  list.InsertBefore(nullptr, "first");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"first", "head", "shared", "before tail", "tail"}));

  CStringList copy;
  copy.AddTailList(list);
  // GetHead gives access to the element itself, so the change shows up in this list.
  list.GetHead().MakeUpper();  // the copy keeps its own text
  EXPECT_EQ(copy.GetHead(), "first");
  EXPECT_EQ(list.GetHead(), "FIRST");

  list.RemoveAt(list.FindIndex(2));
  EXPECT_EQ(Items(list), (std::vector<std::string>{"FIRST", "head", "before tail", "tail"}));
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetBlockCount(), 0);
  EXPECT_EQ(shared, "shared");
}

TEST(CPtrArray, AutomaticGrowthStepsByFourWhileShort) {
  CPtrArray array;
  std::vector<int> maxima;
  for (int i = 0; i < 60; ++i) {
    // Each index equals the current size, so every call grows the array by one. Storing i + 1
    // keeps the values apart from null, which an element never written would hold.
    array.SetAtGrow(i, P(i + 1));
    if (maxima.empty() || maxima.back() != array.GetMaxSize()) maxima.push_back(array.GetMaxSize());
  }
  // The step is size / 8 once that passes 4: at size 41 it is 5, at 51 it is 6.
  EXPECT_EQ(maxima, (std::vector<int>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 46, 51, 57, 64}));
  // Every growth has to carry the earlier elements along, so all sixty are read back after the
  // last one.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(array[i], P(i + 1));
}

TEST(CPtrArray, SetSizeZeroesNewElementsAndKeepsAnExplicitStep) {
  CPtrArray array;
  array.SetSize(3, 10);
  EXPECT_EQ(array.GetMaxSize(), 3);  // the first allocation is exact
  array[0] = P(1);
  array.SetSize(4);  // grows by the stored step
  // The maximum goes from 3 to 13 because the step of 10 given with the first SetSize still
  // applies, though the second call names none.
  EXPECT_EQ(array.GetMaxSize(), 13);
  array.SetSize(1);
  array.SetSize(5);  // within the maximum: the reappearing elements are zero
  EXPECT_EQ(array[0], P(1));
  for (int i = 1; i < 5; ++i) EXPECT_EQ(array[i], nullptr);
  // Size zero gives the memory up instead of keeping it for later growth, so the maximum is 0 and
  // the data pointer null.
  array.SetSize(0);
  EXPECT_EQ(array.GetMaxSize(), 0);
  EXPECT_EQ(array.GetData(), nullptr);
  array.SetSize(-4);
  EXPECT_EQ(array.GetSize(), 0);
}

TEST(CPtrArray, InsertAndRemoveShiftTheTail) {
  CPtrArray array;
  for (int i = 0; i < 4; ++i) array.Add(P(i));
  // Two copies of 9 go in at index 1, and 1, 2, 3 move up by two places.
  array.InsertAt(1, P(9), 2);
  std::vector<void*> got(array.GetData(), array.GetData() + array.GetSize());
  EXPECT_EQ(got, (std::vector<void*>{P(0), P(9), P(9), P(1), P(2), P(3)}));
  array.InsertAt(8, P(7));  // beyond the end: the gap is zeroed
  EXPECT_EQ(array.GetSize(), 9);
  EXPECT_EQ(array[6], nullptr);
  EXPECT_EQ(array[7], nullptr);
  EXPECT_EQ(array[8], P(7));
  // Removes both copies of 9, which brings 1 back to index 1 and the size from nine to seven.
  array.RemoveAt(1, 2);
  EXPECT_EQ(array.GetSize(), 7);
  EXPECT_EQ(array[1], P(1));
  // With seven elements only two lie from index 5 on, so the count of 100 is cut to 2.
  array.RemoveAt(5, 100);  // cut to the array
  EXPECT_EQ(array.GetSize(), 5);
  array.RemoveAt(9);  // outside: nothing
  EXPECT_EQ(array.GetSize(), 5);
}

// The bucket of a key, computed here independently of the map.
uint32_t Bucket(const std::string& key, uint32_t buckets) {
  uint32_t h = 0;
  // Must agree with the map's own hash, or the keys picked with it would not share a bucket. The
  // sum wraps at 32 bits. For "ab" it is 97 * 33 + 98 = 3299, which is bucket 1 of 17.
  for (char c : key) h = h * 33 + uint32_t(int(static_cast<signed char>(c)));
  return h % buckets;
}

// Returns the keys in the map's own iteration order, unsorted, because the order is what the
// callers check. GetNextAssoc fills key and value and moves pos on, to null after the last pair.
std::vector<std::string> Keys(const CMapStringToString& map) {
  std::vector<std::string> out;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    CString key, value;
    map.GetNextAssoc(pos, key, value);
    out.push_back(key.GetString());
  }
  return out;
}

TEST(CMapStringToString, KeysAreCaseSensitiveAndSlotsAreCreatedOnDemand) {
  CMapStringToString map;
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  map["ab"] = "lower";
  map["AB"] = "upper";
  EXPECT_EQ(map.GetCount(), 2);
  CString value;
  EXPECT_TRUE(map.Lookup("ab", value));
  EXPECT_EQ(value, "lower");
  EXPECT_TRUE(map.Lookup("AB", value));
  EXPECT_EQ(value, "upper");
  EXPECT_FALSE(map.Lookup("Ab", value));
  // Asking for a missing key through the index operator inserts it with an empty text, so the
  // count rises to 3. The failed Lookup before it added nothing.
  EXPECT_TRUE(map["new"].IsEmpty());
  EXPECT_EQ(map.GetCount(), 3);
  // The operator yields the stored slot and not a copy, so appending changes the value in the map.
  map["ab"] += "!";
  EXPECT_TRUE(map.Lookup("ab", value));
  EXPECT_EQ(value, "lower!");
}

TEST(CMapStringToString, HashTakesBytesAsSigned) {
  EXPECT_EQ(CMapStringToString::HashKey("a"), 97u);
  EXPECT_EQ(CMapStringToString::HashKey("ab"), 97u * 33 + 98);
  // As a signed byte 0xE9 is -23, and converted to 32 unsigned bits that is 0xFFFFFFE9. Taken as
  // unsigned it would hash to 233.
  EXPECT_EQ(CMapStringToString::HashKey("\xE9"), 0xFFFFFFE9u);
}

TEST(CMapStringToString, IteratesByBucketAndLatestFirstWithinOne) {
  // Find two keys sharing a bucket and one in a lower bucket.
  std::string first = "k0", second, lower;
  // "k0" hashes to 107 * 33 + 48 = 3579, bucket 9 of 17, so lower buckets exist and the loop can
  // end: "k8" already falls into bucket 0.
  for (int i = 1; second.empty() || lower.empty(); ++i) {
    std::string k = "k" + std::to_string(i);
    if (second.empty() && Bucket(k, 17) == Bucket(first, 17)) second = k;
    if (lower.empty() && Bucket(k, 17) < Bucket(first, 17)) lower = k;
  }
  CMapStringToString map;
  map[first.c_str()] = "1";
  map[second.c_str()] = "2";
  map[lower.c_str()] = "3";
  // The key inserted last comes first, as bucket order outweighs insertion order. Within the
  // shared bucket the newer key precedes the older.
  EXPECT_EQ(Keys(map), (std::vector<std::string>{lower, second, first}));

  // Removes the front key of the shared bucket, after which the older key behind it must still be
  // reachable. The repeated call finds nothing and answers false.
  EXPECT_TRUE(map.RemoveKey(second.c_str()));
  EXPECT_FALSE(map.RemoveKey(second.c_str()));
  EXPECT_EQ(Keys(map), (std::vector<std::string>{lower, first}));
  EXPECT_TRUE(map.RemoveKey(first.c_str()));
  EXPECT_TRUE(map.RemoveKey(lower.c_str()));
  // The last removal resets the map.
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  // A map emptied by removals must accept new keys again.
  map["again"] = "x";
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"again"}));
}

TEST(CMapStringToString, ManyKeysSurviveBlocksAndRemoveAll) {
  CMapStringToString map;
  // Each value repeats the number in its key, so a lookup that returned another key's value would
  // be noticed.
  for (int i = 0; i < 100; ++i) map[("key" + std::to_string(i)).c_str()] = std::to_string(i).c_str();
  EXPECT_EQ(map.GetCount(), 100);
  EXPECT_EQ(Keys(map).size(), 100u);
  // Takes out every even key. The odd ones that share a bucket with them must stay linked, which
  // key51 samples.
  for (int i = 0; i < 100; i += 2) EXPECT_TRUE(map.RemoveKey(("key" + std::to_string(i)).c_str()));
  CString value;
  EXPECT_TRUE(map.Lookup("key51", value));
  EXPECT_EQ(value, "51");
  EXPECT_FALSE(map.Lookup("key50", value));
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_FALSE(map.Lookup("key51", value));
}

TEST(RecordArrays, BuildEmptyStringsInRawMemory) {
  const int n = 5;
  void* triples = std::malloc(sizeof(vortan::StringTripleRecord) * n);
  // Fills the memory with a nonzero pattern, so a string the construct function missed would not
  // pass for an empty one by luck.
  memset(triples, 0xAB, sizeof(vortan::StringTripleRecord) * n);
  vortan::ConstructStringTripleRecords(triples, n);
  auto* t = static_cast<vortan::StringTripleRecord*>(triples);
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(t[i].first.IsEmpty() && t[i].second.IsEmpty() && t[i].third.IsEmpty());
    // Writing to a constructed string shows that it is usable, and gives the destroy function a
    // buffer to release in each record.
    t[i].second = "a text long enough to need its own buffer";
  }
  vortan::DestroyStringTripleRecords(t, n);  // the sanitizer checks nothing leaks
  // Destroying the records ends their strings but leaves the block itself, which came from malloc
  // and is freed last because the strings lie in it.
  std::free(triples);

  void* pairs = std::malloc(sizeof(vortan::StringWordRecord) * n);
  memset(pairs, 0xAB, sizeof(vortan::StringWordRecord) * n);
  vortan::ConstructStringWordRecords(pairs, n);
  auto* p = static_cast<vortan::StringWordRecord*>(pairs);
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(p[i].text.IsEmpty());
    EXPECT_EQ(p[i].word, 0);
    // Objects built in malloc memory get no automatic destructor call, so each record is ended by
    // hand before the block is freed.
    p[i].~StringWordRecord();
  }
  std::free(pairs);
}

}  // namespace
