// The configuration record and the shell's global copy.
#include "framework/AppConfig.h"

#include <gtest/gtest.h>

using framework::AppConfig;

TEST(AppConfig, InitialValues) {
  AppConfig c;
  EXPECT_EQ(c.name, "");
  EXPECT_EQ(c.width, 0);
  EXPECT_EQ(c.height, 0);
  EXPECT_TRUE(c.fullscreen);
  EXPECT_TRUE(c.showCursor);
  EXPECT_FALSE(c.captureMouse);
  EXPECT_EQ(c.iconId, 0);
  EXPECT_EQ(c.orientation, 0);
  EXPECT_EQ(c.framerate, 60);
  EXPECT_EQ(c.publisher, "");
  EXPECT_EQ(c.product, "");
}

TEST(AppConfig, SetConfigCopiesEveryFieldAndResets) {
  AppConfig c;
  c.name = "A game with a long window title";
  c.width = 1024;
  c.height = 768;
  c.fullscreen = false;
  c.showCursor = false;
  c.captureMouse = true;
  c.iconId = 101;
  c.orientation = 3;
  c.framerate = 0;
  c.publisher = "Studio";
  c.product = "Game";
  AppConfig& global = framework::setConfig(c);
  EXPECT_EQ(&global, &framework::appConfig());
  EXPECT_EQ(global.name, c.name);
  EXPECT_EQ(global.width, 1024);
  EXPECT_EQ(global.height, 768);
  EXPECT_FALSE(global.fullscreen);
  EXPECT_FALSE(global.showCursor);
  EXPECT_TRUE(global.captureMouse);
  EXPECT_EQ(global.iconId, 101);
  EXPECT_EQ(global.orientation, 3);
  EXPECT_EQ(global.framerate, 0);
  EXPECT_EQ(global.publisher, "Studio");
  EXPECT_EQ(global.product, "Game");

  framework::setConfig(AppConfig());
  EXPECT_EQ(framework::appConfig().framerate, 60);
  EXPECT_TRUE(framework::appConfig().fullscreen);
  EXPECT_EQ(framework::appConfig().name, "");
}
