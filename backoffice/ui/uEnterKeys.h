#pragma once

// Enter where a keyboard user expects it: on a list's focused row it does
// what a double click on that row does; on a focused tool button it clicks,
// as Space does.

#include <functional>

class QAbstractButton;
class QAbstractItemView;

namespace korv {

// Enter or Return on the view runs `open`, which says whether the focused
// row opened; a row it does not open (a group heading) keeps the view's own
// answer to the key.
void OpenRowOnEnter(QAbstractItemView *view, std::function<bool()> open);

// Enter or Return on the focused button clicks it.
void ClickOnEnter(QAbstractButton *button);

} // namespace korv
