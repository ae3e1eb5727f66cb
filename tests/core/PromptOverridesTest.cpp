/*
 * Checks a list of prompts whose remembered answers are integers in the registry, with a settings
 * object caching the same key. Resetting a prompt stores -1 instead of deleting its value. The
 * results are read back through a separate TRegistry or a second TqelSettings, so they show what
 * was really stored.
 */
#include "qelSettings.h"
#include "QStringPrinter.h"
#include "Registry.h"
#include "uPromptOverrides.h"

#include <gtest/gtest.h>

using namespace korv;

namespace {

const QString kPromptKey = QStringLiteral("Software\\Quellton, Inc.\\KORV\\");

// Gives -999 for a missing key or value, which keeps that case apart from the -1 a reset leaves.
int StoredAnswer(const QString &name)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kPromptKey) || !reg.ValueExists(name))
        return -999;
    return reg.ReadInteger(name);
}

} // namespace

TEST(PromptOverrides, RegisterFindsNamesWithoutRegardToCase)
{
    TPromptOverrideList list;
    TPromptOverride *first = list.Register(QStringLiteral("UpdateAddress"),
                                           QStringLiteral("Save updated address information to customer."));
    first->SetDefaultAnswer(1);
    list.Register(QStringLiteral("DeleteAppointment"), QStringLiteral("Prompt before deleting an appointment."))
        ->SetDefaultAnswer(2);

    // A second registration under the same name returns the existing entry and drops the new
    // description, so the count stays at 2.
    TPromptOverride *again = list.Register(QStringLiteral("updateaddress"), QStringLiteral("other"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->Description(), QStringLiteral("Save updated address information to customer."));
    EXPECT_EQ(again->DefaultAnswer(), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(QStringLiteral("DELETEAPPOINTMENT")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("Missing")), -1);
    EXPECT_EQ(list.Items(1)->Owner(), &list);
}

TEST(PromptOverrides, ForgettingRemembersAnswersInRegistryAndSettings)
{
    // Answers remembered by earlier runs, and one cached by this run.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kPromptKey, true));
        reg.WriteInteger(QStringLiteral("UpdateAddress"), 1);
        reg.WriteInteger(QStringLiteral("DeleteAppointment"), 2);
        reg.WriteInteger(QStringLiteral("Unrelated"), 7);
    }
    TqelSettings settings;
    settings.SetKeyPath(kPromptKey);
    // This read brings the old answer 2 into the cache before the reset; without it the check
    // after Save would prove little.
    EXPECT_EQ(settings.GetInteger(QStringLiteral("DeleteAppointment"), -1), 2);
    settings.SetInteger(QStringLiteral("PrintPrices"), 1);

    TPromptOverrideList list;
    list.SetRegistryKey(kPromptKey);
    for (const char *name : {"UpdateAddress", "PrintPrices", "DeleteAppointment"})
        list.Register(QString::fromLatin1(name), QString());
    list.ResetAll(settings);

    for (const char *name : {"UpdateAddress", "PrintPrices", "DeleteAppointment"}) {
        EXPECT_EQ(StoredAnswer(QString::fromLatin1(name)), -1) << name;
        // The default of 0 differs from -1, so a value merely missing from the settings would fail
        // here.
        EXPECT_EQ(settings.GetInteger(QString::fromLatin1(name), 0), -1) << name;
    }
    // Saving the cache afterwards does not bring an old answer back.
    settings.Save();
    EXPECT_EQ(StoredAnswer(QStringLiteral("DeleteAppointment")), -1);
    // This name was not registered with the list, so the reset must leave its 7 alone.
    EXPECT_EQ(StoredAnswer(QStringLiteral("Unrelated")), 7);

    TqelSettings fresh;
    fresh.SetKeyPath(kPromptKey);
    // A default of 5 tells a stored -1 from an absent value.
    EXPECT_EQ(fresh.GetInteger(QStringLiteral("PrintPrices"), 5), -1);
}

TEST(PromptOverrides, ResetCreatesAMissingKey)
{
    const QString key = QStringLiteral("Software\\Quellton, Inc.\\Elsewhere\\");
    TPromptOverrideList list;
    list.SetRegistryKey(key);
    // Nothing in this test creates the key beforehand, so the single Reset has to create it and
    // write the value.
    list.Register(QStringLiteral("OnHandWarning"), QString())->Reset();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("OnHandWarning")), -1);
}
