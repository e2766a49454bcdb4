#include "game/PictureCache.h"

#include "game/Animation.h"

#include "PlayerTestSupport.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A width x height picture (at 32 bits: 4 bytes a pixel) in the working
// folder, its path returned.
std::string picture(RoleFolder& folder, const std::string& name, int width, int height)
{
    return folder.sheet("cache", name, 1, width, height);
}

} // namespace

// The copies held stay within the budget: each distinct picture costs its
// decoded bytes once, however many users share it; a picture that would pass
// the budget is refused and the others stay; a copy let go by all its users
// gives its share back.
TEST(PictureCacheTest, HeldPicturesStayWithinTheBudget)
{
    RoleFolder folder;
    const std::string a = picture(folder, "a.bmp", 100, 100); // 40 000 bytes
    const std::string b = picture(folder, "b.bmp", 100, 50);  // 20 000 bytes
    const std::string c = picture(folder, "c.bmp", 50, 100);  // 20 000 bytes
    PictureCache cache(60000);

    PictureCache::Picture first = cache.load(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.load(a), first);
    PictureCache::Picture second = cache.load(b);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cache.heldBytes(), 60000u);

    // Full to the byte: another picture is refused, a held one still shared.
    EXPECT_EQ(cache.load(c), nullptr);
    EXPECT_EQ(cache.load(b), second);
    EXPECT_EQ(cache.heldBytes(), 60000u);

    second.reset();
    EXPECT_EQ(cache.heldBytes(), 40000u);
    PictureCache::Picture third = cache.load(c);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->w, 50);

    // A picture larger than the whole budget never loads.
    first.reset();
    third.reset();
    PictureCache small(39999);
    EXPECT_EQ(small.load(a), nullptr);
    EXPECT_NE(small.load(b), nullptr);
    EXPECT_EQ(small.heldBytes(), 0u);
}

// A role's sheets come through the game's cache: a sheet named by every
// entry of a description, and by the descriptions of many players, is held
// once.
TEST(PictureCacheTest, RoleSheetsShareTheGamesCache)
{
    RoleFolder folder;
    const std::string sheet = folder.sheet("r", "big.bmp", 4, 100, 100); // 160 000 bytes
    std::string text = "8\n";
    for (int id = 0; id < 8; ++id)
        text += std::to_string(id) + " 0 1 " + sheet + " " + RoleFolder::strip(4, 100, 100) + "\n";
    const std::string config = folder.config("r", text);

    PictureCache& cache = PictureCache::shared();
    const std::uint64_t before = cache.heldBytes();
    {
        std::vector<std::unique_ptr<Brenmoor::Animation>> players;
        for (int i = 0; i < 3; ++i) {
            players.push_back(std::make_unique<Brenmoor::Animation>());
            players.back()->load(config.c_str());
            EXPECT_EQ(players.back()->getSequenceCount(), 8);
        }
        EXPECT_EQ(cache.heldBytes() - before, 160000u);
    }
    EXPECT_EQ(cache.heldBytes(), before);
}
