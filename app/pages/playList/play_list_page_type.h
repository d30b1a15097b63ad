#pragma once

// What the play list screen shows.
enum class PlayListPageType {
    playList = 0,       // the table of the display's play list
    multiPlayList = 1,  // the named play lists in place of the table (embedded only)
};
