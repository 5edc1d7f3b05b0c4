// The "🎓  Entraînement" window's body: the drill and its filters, the
// question with its board and hand, the two answer buttons (or the solver's
// spinner), the verdict, the score and the per-category list. It only draws
// and reports; the frame scores the answer and draws the next question.
#pragma once

#include "app/training.h"

namespace kestavo {

void show_training_window(TrainingState& state, TrainingReport& report);

// The entries of the forced-seat combo box: the seats of the question's
// table, in seat order.
void show_drill_position_choices(TrainerQuestion& q);

}  // namespace kestavo
