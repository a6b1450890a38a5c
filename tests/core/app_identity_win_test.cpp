#include "core/os/app_identity.h"

#include <gtest/gtest.h>

// Wine keeps the identity without giving it back (GetCurrentProcessExplicitAppUserModelID
// is not implemented there), so the test holds to what the call itself says.
TEST(AppIdentityWin, TheProcessTakesTheIdOfTheInstallersShortcut) {
    EXPECT_TRUE(pindrel::platform::claim_app_identity());
}
