#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/rx.h"
#include "pages/union/union_model.h"

// The views of the union screen. (Its other views come with the union screen itself.)
enum class UnionPageType {
    main = 2,      // the main view of the current union
    playList = 4,  // the play list of one cell's display, embedded
};

class UnionViewModel : public CommonViewModel<UnionModel> {
public:
    static inline const QString unionPageTypeId = QStringLiteral("UnionPageType");

    Rx<UnionPageType> unionPageType = RxT::listen(UnionPageType::main);

    // The union screen switches to `type` on the next turn.
    void setUnionPageType(UnionPageType type) {
        unionPageType = type;
        notifyDataChanged({unionPageTypeId});
    }
};
