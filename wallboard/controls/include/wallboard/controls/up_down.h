// A pair of arrow buttons beside an edit that step a number within a range, wrapping round at
// the ends when asked; the number shows in the edit, and digits typed there move it. Main (GUI)
// thread only.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace wallboard {

class TUpDown : public QWidget {
public:
    explicit TUpDown(QWidget* parent = nullptr);
    void SetRange(int min, int max);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    // Kept within the range; shown in the associated edit.
    void SetPosition(int position);
    int Position() const { return position_; }
    void SetAssociate(QLineEdit* edit);
    void StepUp();
    void StepDown();

    QToolButton* UpButton;
    QToolButton* DownButton;

private:
    void step(int by);
    QLineEdit* edit_ = nullptr;
    int min_ = 0, max_ = 100, position_ = 0;
    bool wrap_ = false;
};

} // namespace wallboard
