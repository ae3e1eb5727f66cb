#pragma once

#include "fDocumentsBase.h"

namespace korv {

// The document browse page of the main window, always over the whole library:
// the document category frame shows its categories here.
class TDocumentsPage : public TDocumentsBase {
    Q_OBJECT

public:
    static constexpr int HelpContext = 13;

    Q_INVOKABLE explicit TDocumentsPage(QWidget *owner);
};

} // namespace korv
