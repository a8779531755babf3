#pragma once
// An intrusive doubly linked list of scene components: the links live in the elements, so
// adding and removing never allocates.

#include "engine/core/behaviour.hpp"

#include <cstdint>
#include <span>

namespace game {

/// Base of a list element: a behaviour with links to its neighbours. An element is in at
/// most one list; both links are null while it is in none (and at the list's ends).
template <class T>
class ListNodeG : public engine::Behaviour {
public:
    T* previous = nullptr;
    T* next = nullptr;
};

/// A doubly linked list of T, where T derives from ListNodeG<T>. Walk it from Head()
/// following `next`, or with range-for.
template <class T>
class ListG {
public:
    T* head = nullptr;
    T* tail = nullptr;
    std::int32_t size = 0;

    int Count() const { return size; }
    T* Head() const { return head; }
    T* Tail() const { return tail; }

    /// Appends at the tail. The item must not be in a list already.
    void Add(T* item) {
        item->previous = tail;
        item->next = nullptr;
        if (tail)
            tail->next = item;
        else
            head = item;
        tail = item;
        ++size;
    }

    /// Unlinks the item and clears its links; false, changing nothing, for an item that is
    /// in no list.
    bool Remove(T* item) {
        if (!item)
            return false;
        if (item == head) {
            head = item->next;
            if (head)
                head->previous = nullptr;
            else
                tail = nullptr;
        } else if (item == tail) {
            tail = item->previous;
            tail->next = nullptr;
        } else {
            if (!item->previous && !item->next)
                return false;
            if (item->previous)
                item->previous->next = item->next;
            if (item->next)
                item->next->previous = item->previous;
        }
        item->previous = nullptr;
        item->next = nullptr;
        --size;
        return true;
    }

    /// Empties the list, clearing every element's links.
    void Clear() {
        T* node = head;
        while (node) {
            T* following = node->next;
            node->previous = nullptr;
            node->next = nullptr;
            node = following;
        }
        head = tail = nullptr;
        size = 0;
    }

    /// True when the item (by identity) is in this list.
    bool Contains(const T* item) const {
        for (T* node = head; node; node = node->next)
            if (node == item)
                return true;
        return false;
    }

    /// Writes the elements, head first, into consecutive slots of `array` from `index`;
    /// stops at the end of the array.
    void CopyTo(std::span<T*> array, std::size_t index) const {
        for (T* node = head; node && index < array.size(); node = node->next)
            array[index++] = node;
    }

    /// Calls action(T*) on every element from head to tail.
    template <class F>
    void ForEach(F&& action) const {
        for (T* node = head; node;) {
            T* following = node->next; // the action may unlink the element
            action(node);
            node = following;
        }
    }

    /// A value enumerator: before the first MoveNext it stands before the head.
    class Enumerator {
    public:
        explicit Enumerator(const ListG* list)
            : list_(list) {}
        /// Steps to the head, then along `next`; true while an element is current.
        bool MoveNext() {
            current_ = started_ ? (current_ ? current_->next : nullptr) : list_->head;
            started_ = true;
            return current_ != nullptr;
        }
        T* Current() const { return current_; }
        void Reset() {
            current_ = nullptr;
            started_ = false;
        }

    private:
        const ListG* list_;
        T* current_ = nullptr;
        bool started_ = false;
    };
    Enumerator GetEnumerator() const { return Enumerator(this); }

    static constexpr bool IsReadOnly() { return false; }
    static constexpr bool IsSynchronized() { return false; }

    /// Range-for support.
    class Iterator {
    public:
        explicit Iterator(T* node)
            : node_(node) {}
        T* operator*() const { return node_; }
        Iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }

    private:
        T* node_;
    };
    Iterator begin() const { return Iterator(head); }
    Iterator end() const { return Iterator(nullptr); }
};

} // namespace game
