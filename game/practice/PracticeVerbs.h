// Play-script verbs of the practice round:
//   answer-practice right|wrong [S]  waits up to S s (30) for the current question's touchable
//                                    options and touches a right (or a wrong) one; a write
//                                    question (right only) is traced on its path to its end
//   practice-next KIND               the next question is of that kind (tone, letter, blend...)
//   expect-practice-kind KIND [S]    waits up to S s (30) for a question that takes an answer
//                                    and checks its kind
//   expect-box ID N                  letter ID (or ID-T: in tone T) is in review box N (0: never
//                                    practised)
#pragma once

namespace practice {

void RegisterPracticeVerbs();

}  // namespace practice
