// The three small case buttons. A press gives the press look (the button picture
// hides, showing the case's own pressed drawing) and, for ON/OFF and ACL, stops the
// game at once; the click does the button's main action. Every acting press and
// click ends by stopping the effect channel.
#include "game/form1.h"

namespace game {

using E = ElementId;

void TForm1::Im_OnOffMouseDown(MouseButton button, ShiftState, int, int)
{
    if (button != MouseButton::Left)
        return;
    Hide(E::Im_OnOff);
    Azzera_Timer();
    In_Gioco = false;
    MediaPlayer1.Stop();
}

void TForm1::Im_OnOffMouseUp(MouseButton, ShiftState, int, int) { Show(E::Im_OnOff); }

void TForm1::Im_OnOffClick()
{
    Acceso = !Acceso;
    In_Gioco = false;
    SetVisible(E::Im_Suoni, Acceso && !Suono);
    // Acceso is already switched, so the reset lights the idle picture from it.
    Azzera_LCD();
    Azzera_Timer();
    MediaPlayer1.Stop();
}

void TForm1::Im_SoundMouseDown(MouseButton button, ShiftState, int, int)
{
    if (button == MouseButton::Left)
        Hide(E::Im_Sound);
}

void TForm1::Im_SoundMouseUp(MouseButton, ShiftState, int, int) { Show(E::Im_Sound); }

void TForm1::Im_SoundClick()
{
    if (!Acceso)
        return;
    SetVisible(E::Im_Suoni, Suono);   // the icon lights when sound goes off
    Suono = !Suono;
    MediaPlayer1.Stop();
}

void TForm1::Im_ACLMouseDown(MouseButton button, ShiftState, int, int)
{
    if (button != MouseButton::Left)
        return;
    Hide(E::Im_ACL);
    Show(E::Im_Completa);
    Azzera_Timer();
    Acceso = false;
    In_Gioco = false;
    Azzera_LCD();
    MediaPlayer1.Stop();
}

void TForm1::Im_ACLMouseUp(MouseButton, ShiftState, int, int)
{
    Show(E::Im_ACL);
    Hide(E::Im_Completa);
}

void TForm1::Im_ACLClick()
{
    Acceso = false;
    In_Gioco = false;
    Suono = true;
    Hide(E::Im_Suoni);
    Azzera_LCD();
    Azzera_Timer();
    MediaPlayer1.Stop();
}

} // namespace game
