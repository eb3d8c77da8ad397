#pragma once

#include <QString>
#include <QStringView>

namespace catalog {

// What a list says of a stream beside its address.
enum class Detail : quint8 {
    UserAgent,      // what the stream's server wants to see: asked with it
    Referrer,       // by the link check, written with it by an export
    GuideId,        // "tvg-id": the programme guide's channel
    GuideName,      // "tvg-name": the guide's display name
    Logo,           // "tvg-logo": an address
    Radio,          // "radio": "true" for a radio station
    Catchup,        // "catchup": how past programmes are asked for
    CatchupSource,  // "catchup-source": the address template for them
    CatchupDays,    // "catchup-days"
};
inline constexpr int kDetailCount = int(Detail::CatchupDays) + 1;

// The details of one stream, packed into one string: an entry of a list
// of tens of thousands holds it, and most hold none. Values hold no control
// characters (readers drop them), so one separates them.
class StreamDetails {
public:
    QStringView operator[](Detail detail) const
    {
        QStringView rest(m_packed);
        for (int i = 0; i < int(detail); ++i) {
            const qsizetype end = rest.indexOf(kSeparator);
            if (end < 0)
                return {};
            rest = rest.sliced(end + 1);
        }
        const qsizetype end = rest.indexOf(kSeparator);
        return end < 0 ? rest : rest.first(end);
    }

    void set(Detail detail, const QString &value)
    {
        QString fields[kDetailCount];
        for (int i = 0; i < kDetailCount; ++i)
            fields[i] = (*this)[Detail(i)].toString();
        fields[int(detail)] = value;
        *this = of(fields);
    }

    // Made from every detail at once, by Detail's order: what a reader
    // does, with no string made again for each.
    static StreamDetails of(const QString (&fields)[kDetailCount])
    {
        StreamDetails details;
        int used = kDetailCount;
        while (used > 0 && fields[used - 1].isEmpty())
            --used;
        if (used == 0)
            return details;
        qsizetype length = used - 1;
        for (int i = 0; i < used; ++i)
            length += fields[i].size();
        details.m_packed.reserve(length);
        for (int i = 0; i < used; ++i) {
            if (i > 0)
                details.m_packed += kSeparator;
            for (const QChar c : fields[i]) {
                if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
                    details.m_packed += c;
            }
        }
        return details;
    }

    bool isEmpty() const { return m_packed.isEmpty(); }
    bool operator==(const StreamDetails &other) const = default;

    // As kept on disk.
    const QString &packed() const { return m_packed; }
    static StreamDetails fromPacked(QString packed)
    {
        StreamDetails details;
        details.m_packed = std::move(packed);
        return details;
    }

private:
    static constexpr QChar kSeparator = QChar(0x1F);
    QString m_packed;
};

}  // namespace catalog
