#include "ROSerializer.h"

#include <QHash>
#include <QMutex>

namespace korv {

TROSerializer::~TROSerializer() = default;

QStringView TROSerializer::ArrayElementName(TROFieldKind itemKind, const TROClassInfo *itemClass,
                                            const TROObject *item)
{
    static const QString kinds[] = {
        QStringLiteral("Integer"),    QStringLiteral("Int64"),      QStringLiteral("Boolean"),
        QStringLiteral("Double"),     QStringLiteral("Currency"),   QStringLiteral("DateTime"),
        QStringLiteral("AnsiString"), QStringLiteral("Utf8String"), QStringLiteral("WideString"),
        QStringLiteral("Guid"),       QStringLiteral("Enum"),       QStringLiteral("Struct"),
        QStringLiteral("Array"),      QStringLiteral("Binary"),
    };
    if (itemKind == TROFieldKind::Struct) {
        const TROClassInfo *cls = item ? &item->ClassType() : itemClass;
        if (cls) {
            // Class names are ASCII; keep one converted copy per class.
            static QHash<const TROClassInfo *, QString> names;
            static QMutex mutex;
            QMutexLocker lock(&mutex);
            auto it = names.find(cls);
            if (it == names.end())
                it = names.insert(cls, QString(cls->QName()));
            return *it;
        }
    }
    return kinds[static_cast<int>(itemKind)];
}

void TROSerializer::ReadBinaryInto(QStringView name, std::unique_ptr<TROBinaryMemoryStream> &slot,
                                   int index)
{
    TROBinaryMemoryStream *current = slot.get();
    TROBinaryMemoryStream *got = ReadBinary(name, current, index);
    if (got != current)
        slot.reset(got);
}

} // namespace korv
