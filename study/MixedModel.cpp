// The mixed model of every judgement.
#include "study/MixedModel.h"

namespace Study {

TMixedModel FitMixedModel(const std::vector<std::string>&, bool, const std::vector<TMixedPoints>&,
                          const TMixedOptions& options, const std::atomic<bool>*) {
    TMixedModel model;  // to come: the REML fit
    model.RandomEffects = options.RandomEffects.value_or(TRandomEffects::Slope);
    model.Note = "the mixed model is not fitted yet";
    return model;
}

}  // namespace Study
