#include "app/data_folder_lock.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace app {
namespace {

// A second run on a data folder in use is refused with a line that names the folder; once the
// first run has ended the folder is free again. Another folder is never held up.
TEST(DataFolderLockTest, OneRunAFolderAtATime) {
  testing_support::TempFolder folder;
  testing_support::TempFolder other;
  const auto data = folder.path() / "phone";
  {
    const DataFolderLock first(data);
    EXPECT_FALSE(first.refusal());
    const DataFolderLock second(data);
    ASSERT_TRUE(second.refusal());
    EXPECT_NE(second.refusal()->find(data.string()), std::string::npos) << *second.refusal();
    EXPECT_FALSE(DataFolderLock(other.path()).refusal());
  }
  EXPECT_FALSE(DataFolderLock(data).refusal());
}

}  // namespace
}  // namespace app
