#pragma once

// Small helpers of the contract tests: lists of names written with blanks,
// the message of a failure, the parameter names of a SOAP request.

#include "Exception.h"

#include <QByteArray>
#include <QStringList>
#include <QXmlStreamReader>

namespace korv::test {

// Names separated by blanks; "marker X" stays one entry, as the recording
// serializer logs it.
inline QStringList Names(const char *spaced)
{
    QStringList names;
    for (const QString &word : QString::fromLatin1(spaced).split(u' ', Qt::SkipEmptyParts)) {
        if (!names.isEmpty() && names.last() == u"marker")
            names.last() += u' ' + word;
        else
            names << word;
    }
    return names;
}

// The message of the failure the action raises; empty when it raises none.
template <class F>
QString ErrorOf(F &&action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// The element names below the operation element of a SOAP request, after
// the operation's own name when asked for.
inline QStringList SoapParameters(const QByteArray &request, bool withOperation = false)
{
    QXmlStreamReader xml(request);
    QStringList names;
    int depth = 0, operationDepth = -1;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (operationDepth < 0 && xml.name() == u"Body")
                operationDepth = depth + 1;
            else if (depth == operationDepth + 1 || (withOperation && depth == operationDepth))
                names << xml.name().toString();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return names;
}

} // namespace korv::test
