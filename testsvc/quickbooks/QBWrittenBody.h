#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace korv::testsvc {

// An element at the top of a stored body, as spans of its UTF-8 text.
struct TBodyElement {
    QByteArrayView Name;
    QByteArrayView Outer; // the element with its tags
    QByteArrayView Inner; // what stands between them
    bool Leaf = true;     // text only, no child elements
};

// Splits a stored body (the elements of an answer's aggregate, as
// TXmlNode::InnerXml writes them) into its top elements, when the text is
// exactly what reading it into a tree and writing that out gives again:
// elements without attributes, no text beside child elements, text with no
// reference but the four XmlEscape writes and no character a reader would
// change. Then an answer can carry the spans as they are. False for any
// other body (one a test or an older program wrote), which is read whole.
bool SplitWrittenBody(QByteArrayView body, std::vector<TBodyElement> &elements);

// The text of a leaf element split above.
QString WrittenText(QByteArrayView inner);

} // namespace korv::testsvc
