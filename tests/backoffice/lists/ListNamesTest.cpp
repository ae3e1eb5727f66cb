// The one rule by which a name typed into a box that offers a list finds its
// entry: case and runs of blanks do not count, anything else does.

#include "uListNames.h"

#include <gtest/gtest.h>

#include <random>

using namespace korv;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(ListNames, ATypedNameTakesTheEntryItNamesAndNoOther)
{
    const QStringList entries{u"Cash"_s, u"Check"_s, u"Visa"_s, u"MasterCard"_s, u"State Tax"_s, u"Install:Audio"_s};
    const struct {
        QString typed;
        qsizetype entry;
    } cases[] = {
        {u"MasterCard"_s, 3},        {u"mastercard"_s, 3},     {u"  MASTERCARD\t"_s, 3},
        {u"  state   TAX "_s, 4},    {u"state tax"_s, 4},      {u"State\u00a0Tax"_s, 4},
        {u"install:audio"_s, 5},     {u"check"_s, 1},
        // Not the entry: another letter, a blank added inside a word or
        // taken away between words, a part or more of a name.
        {u"MasterCardCheck"_s, -1},  {u"Master Card"_s, -1},   {u"StateTax"_s, -1},
        {u"State"_s, -1},            {u"Install : Audio"_s, -1}, {u"Chek"_s, -1},
        {QString(), -1},             {u"   "_s, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(FindListName(entries, c.typed), c.entry);
        if (c.entry >= 0) {
            EXPECT_TRUE(IsSameListName(entries.at(c.entry), c.typed));
        }
    }
    EXPECT_EQ(NoListEntryText(u"payment method"_s, u"  MasterCard   Check "_s),
              u"QuickBooks has no payment method named \"MasterCard Check\". Choose one from the list, or clear the "
              "box."_s);
}

// The adversary: random lists and random typings. What is taken is always an
// entry that reads as what was typed, the first such; a typing that reads as
// no entry is never taken.
TEST(ListNames, WhatIsTakenIsWhatWasTypedForRandomListsAndTypings)
{
    std::mt19937 random(20261217);
    const QString letters = u"aAbBcC:-1 \t"_s;
    const auto pick = [&random](qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(random)); };
    const auto name = [&] {
        QString text;
        for (qsizetype i = 0, n = 1 + pick(6); i < n; ++i)
            text += letters.at(pick(letters.size()));
        return text;
    };
    // A typing of a name: case changed, blanks added at the ends and to runs.
    const auto typing = [&](const QString &of) {
        QString text = pick(2) ? u" "_s : QString();
        for (const QChar c : of) {
            text += pick(2) ? c.toUpper() : c.toLower();
            if (c.isSpace() && pick(2))
                text += u'\t';
        }
        return text + (pick(2) ? u"  "_s : QString());
    };
    for (int round = 0; round < 2000; ++round) {
        QStringList entries;
        for (qsizetype i = 0, n = 1 + pick(8); i < n; ++i)
            entries << name();
        const QString typed = pick(3) ? typing(entries.at(pick(entries.size()))) : name();
        SCOPED_TRACE(("typed \"" + typed + "\" in " + entries.join(u'|')).toStdString());
        const qsizetype found = FindListName(entries, typed);
        qsizetype first = -1;
        for (qsizetype i = 0; i < entries.size() && first < 0; ++i)
            if (!typed.simplified().isEmpty() &&
                entries.at(i).simplified().compare(typed.simplified(), Qt::CaseInsensitive) == 0)
                first = i;
        ASSERT_EQ(found, first);
        if (found >= 0) {
            ASSERT_EQ(ListNameKey(entries.at(found)), ListNameKey(typed));
        }
    }
}

} // namespace
