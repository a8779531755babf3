// The intrusive list of scene components.

#include "game/core/list_g.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Exercises a doubly linked list whose links live in its elements: an item inherits its next and
// previous pointers, and an id tells the items apart. The fixture owns four items and a list that
// only points at them. The tests link items, change the list and compare what is left through a
// helper that walks it in both directions, so a broken back link shows as well as a broken forward
// one. As an item carries a single pair of links, it can be in one list at a time.
struct Item : game::ListNodeG<Item> {
    int id = 0;
};

using List = game::ListG<Item>;

// The ids from head to tail; fails the test if walking back from the tail disagrees or
// the ends have dangling links.
std::vector<int> Ids(const List& list) {
    // The second walk starts at the tail but inserts at the front, so in an intact list both
    // vectors read head to tail.
    std::vector<int> forward, backward;
    for (Item* i = list.Head(); i; i = i->next)
        forward.push_back(i->id);
    for (Item* i = list.Tail(); i; i = i->previous)
        backward.insert(backward.begin(), i->id);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<int>(forward.size()), list.Count());
    if (list.Head()) {
        EXPECT_EQ(list.Head()->previous, nullptr);
    }
    if (list.Tail()) {
        EXPECT_EQ(list.Tail()->next, nullptr);
    }
    // Both ends must be null together: an empty list has neither, and any other list has both,
    // even if they are the same element.
    EXPECT_EQ(list.Head() == nullptr, list.Tail() == nullptr);
    return forward;
}

class ListGTest : public ::testing::Test {
protected:
    // Declared before the list, so the items are destroyed after it and its pointers stay valid
    // for its whole life.
    std::array<Item, 4> items;
    List list;

    ListGTest() {
        for (int i = 0; i < 4; ++i)
            items[i].id = i;
    }
    void AddAll() {
        for (Item& i : items)
            list.Add(&i);
    }
};

TEST_F(ListGTest, AddAppendsAtTheTail) {
    list.Add(&items[0]);
    EXPECT_EQ(list.Head(), &items[0]);
    EXPECT_EQ(list.Tail(), &items[0]);
    EXPECT_EQ(items[0].previous, nullptr);
    EXPECT_EQ(items[0].next, nullptr);
    list.Add(&items[1]);
    list.Add(&items[2]);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(items[1].previous, &items[0]);
    EXPECT_EQ(items[1].next, &items[2]);
}

TEST_F(ListGTest, RemoveUnlinksFromAnyPlaceAndClearsTheLinks) {
    struct Case {
        int removed;
        std::vector<int> left;
    };
    const Case cases[] = {
        {0, {1, 2, 3}}, // head
        {1, {0, 2, 3}}, // middle: neighbours joined
        {2, {0, 1, 3}},
        {3, {0, 1, 2}}, // tail
    };
    for (const Case& c : cases) {
        List fresh;
        for (Item& i : items)
            fresh.Add(&i);
        Item& gone = items[c.removed];
        EXPECT_TRUE(fresh.Remove(&gone)) << c.removed;
        EXPECT_EQ(Ids(fresh), c.left) << c.removed;
        EXPECT_EQ(gone.previous, nullptr) << c.removed;
        EXPECT_EQ(gone.next, nullptr) << c.removed;
        EXPECT_FALSE(fresh.Contains(&gone)) << c.removed;
        // The same items go into another list in the next case, so the three still linked here
        // must have their links cleared first.
        fresh.Clear();
    }
}

TEST_F(ListGTest, RemovingTheOnlyElementEmptiesTheList) {
    list.Add(&items[0]);
    EXPECT_TRUE(list.Remove(&items[0]));
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    list.Add(&items[1]); // and it is usable again
    EXPECT_EQ(Ids(list), (std::vector<int>{1}));
}

TEST_F(ListGTest, RemovingAnUnlinkedElementChangesNothing) {
    list.Add(&items[0]);
    list.Add(&items[1]);
    EXPECT_FALSE(list.Remove(&items[3]));
    EXPECT_TRUE(list.Remove(&items[1]));
    // After the removal its links are null, but so are those of items[0], now the only element.
    // Null links alone therefore cannot decide whether an element is in the list.
    EXPECT_FALSE(list.Remove(&items[1])); // already out
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_EQ(Ids(list), (std::vector<int>{0}));
}

TEST_F(ListGTest, ClearUnlinksEveryElement) {
    AddAll();
    list.Clear();
    EXPECT_EQ(Ids(list), std::vector<int>{});
    for (const Item& i : items) {
        EXPECT_EQ(i.previous, nullptr);
        EXPECT_EQ(i.next, nullptr);
    }
}

TEST_F(ListGTest, ContainsCopyToAndForEachGoHeadToTail) {
    list.Add(&items[2]);
    list.Add(&items[0]);
    EXPECT_TRUE(list.Contains(&items[0]));
    EXPECT_FALSE(list.Contains(&items[1]));

    std::array<Item*, 4> slots{};
    // The second argument is the first slot to fill: items 2 and 0 land in slots 1 and 2, and
    // slots 0 and 3 keep their null.
    list.CopyTo(slots, 1);
    EXPECT_EQ(slots, (std::array<Item*, 4>{nullptr, &items[2], &items[0], nullptr}));
    list.CopyTo(std::span<Item*>(slots).first(2), 1); // stops at the end of the array
    EXPECT_EQ(slots[1], &items[2]);

    std::vector<int> seen;
    list.ForEach([&](Item* i) { seen.push_back(i->id); });
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));
}

TEST_F(ListGTest, ForEachOnAnEmptyListCallsNothing) {
    int calls = 0;
    list.ForEach([&](Item*) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST_F(ListGTest, ForEachSurvivesTheActionRemovingTheElement) {
    AddAll();
    std::vector<int> seen;
    // Removing an element clears its links, so ForEach has to know the next element before it runs
    // the action. Otherwise the walk would end after item 0, the first one removed here.
    list.ForEach([&](Item* i) {
        seen.push_back(i->id);
        if (i->id % 2 == 0)
            list.Remove(i);
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
}

TEST_F(ListGTest, EnumeratorStartsBeforeTheHeadAndResets) {
    list.Add(&items[1]);
    list.Add(&items[3]);
    List::Enumerator e = list.GetEnumerator();
    EXPECT_EQ(e.Current(), nullptr);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), &items[1]);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), &items[3]);
    EXPECT_FALSE(e.MoveNext());
    // Past the end the enumerator keeps answering false instead of starting again at the head;
    // only Reset brings it back there.
    EXPECT_FALSE(e.MoveNext());
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), &items[1]);

    List empty;
    EXPECT_FALSE(empty.GetEnumerator().MoveNext());

    std::vector<int> ranged;
    for (Item* i : list)
        ranged.push_back(i->id);
    EXPECT_EQ(ranged, (std::vector<int>{1, 3}));
}

} // namespace
