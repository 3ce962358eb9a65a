#pragma once

#include <QString>
#include <QStringList>
#include <iterator>
#include <vector>

#include "link/secret_mask.h"

// The slots of the communication trace. A slot keeps what passed as it came,
// with the stamp of its second and what was known of the passwords when it
// was added; its line, stamped and with every password masked, is made only when
// it is read (saving the trace reads them all), so that tracing costs an
// exchange next to nothing.
class TraceRing {
  public:
    struct Entry {
        QString stamp;         // "dd/mm/yy hh:mm:ss "
        QString kind;          // "Request:  ", ...; empty before a text of no known kind
        QString frames;        // what was sent or received (masked when read)
        TraceSecrets secrets;  // what was known of the passwords when the entry was added
        bool filled = false;
    };

    explicit TraceRing(int slotCount) : entries_(static_cast<std::size_t>(slotCount)) {}

    int size() const { return static_cast<int>(entries_.size()); }
    void set(int slot, Entry entry) {
        entry.filled = true;
        entries_[static_cast<std::size_t>(slot)] = std::move(entry);
    }
    // The line of a slot as it is saved; empty for a slot that holds none.
    QString operator[](int slot) const;

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = QString;

        const_iterator(const TraceRing* ring, int slot) : ring_(ring), slot_(slot) {}
        QString operator*() const { return (*ring_)[slot_]; }
        const_iterator& operator++() {
            ++slot_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return slot_ == other.slot_; }

      private:
        const TraceRing* ring_;
        int slot_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    std::vector<Entry> entries_;
};
