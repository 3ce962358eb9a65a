/*
 * Builds a trace slot's saved line when it is read: the stamp, a blank, the kind, then the frames
 * with passwords masked using the secrets stored with that entry.
 */
#include "link/trace_ring.h"

#include "link/secret_mask.h"

QString TraceRing::operator[](int slot) const {
    if (slot < 0 || slot >= size()) return {};
    const Entry& entry = entries_[static_cast<std::size_t>(slot)];
    if (!entry.filled) return {};
    const QString& kind = entry.kind;
    const QString masked = SecretMask::Masked(entry.frames, entry.secrets);
    QString line;
    line.reserve(entry.stamp.size() + 1 + kind.size() + masked.size());
    line.append(entry.stamp).append(u' ').append(kind).append(masked);
    return line;
}
