#include "link/trace_ring.h"

#include "link/comm_trace.h"

QString TraceRing::operator[](int slot) const {
    if (slot < 0 || slot >= size()) return {};
    const Entry& entry = entries_[static_cast<std::size_t>(slot)];
    if (!entry.filled) return {};
    const QString& kind = entry.kind;
    const QString masked = Timer_wait::MaskSecrets(entry.frames, entry.secretFrames);
    QString line;
    line.reserve(entry.stamp.size() + 1 + kind.size() + masked.size());
    line.append(entry.stamp).append(u' ').append(kind).append(masked);
    return line;
}
