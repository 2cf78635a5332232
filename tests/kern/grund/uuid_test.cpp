#include "kern/grund/uuid.hpp"

#include <gtest/gtest.h>

#include <set>

using ferolith::Uuid;

TEST(Uuid, TextformIstVersion4InGrossbuchstaben) {
  const Uuid id;
  const std::string t = id.text();
  ASSERT_EQ(t.size(), 36u);
  for (const std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(t[i], '-');
  EXPECT_EQ(t[14], '4');
  EXPECT_NE(std::string("89AB").find(t[19]), std::string::npos);
  for (const char c : t) EXPECT_TRUE(c == '-' || std::isdigit(c) || (c >= 'A' && c <= 'F')) << t;
}

TEST(Uuid, JedeIstNeuUndLiestSichZurueck) {
  std::set<Uuid> gesehen;
  for (int i = 0; i < 10000; ++i) EXPECT_TRUE(gesehen.insert(Uuid()).second);
  const Uuid id;
  EXPECT_EQ(Uuid::ausText(id.text()), id);
  EXPECT_EQ(Uuid::ausText("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")->text(),
            "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(Uuid::ausText("E621E1F8C36C-495A-93FC-0C247A3E6E5F0"), std::nullopt);
  EXPECT_EQ(Uuid::ausText("G621E1F8-C36C-495A-93FC-0C247A3E6E5F"), std::nullopt);
  EXPECT_EQ(Uuid::ausText(""), std::nullopt);
}
