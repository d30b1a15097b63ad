#pragma once

// The view the union screen shows. Only ever compared, never stored as a number.
enum class UnionPageType {
    add,           // the list of stored layouts
    main,          // the open layout
    paramsConfig,  // the parameter page of one cell's display, embedded
    playList,      // the play list of one cell's display, embedded
    guide,         // the tutorial video
};
