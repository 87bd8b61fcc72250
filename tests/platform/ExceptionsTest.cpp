#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace tavrolin;

TEST(SystemErrorText, GivesTheSystemWording)
{
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemErrorText(ENOSPC), "No space left on device");
}

TEST(EAbort, IsAnException)
{
    try {
        throw EAbort();
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "Operation aborted");
    }
}
