#include "App.h"
#include "Autoinstalacion.h"
#include "Escala.h"
#include "GestorVentanas.h"
#include "Opciones.h"
#include "ResolucionX.h"
#include <Icono.h>
#include <Paleta.h>
#include <Ventana.h>
#include <base/Programa.h>
#include <disco/CarpetasUsuario.h>

#include <cmath>
#include <optional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // A folder where this user may make a file: the screenshot goes there.
    bool carpetaEscribible (const juce::File& carpeta)
    {
        struct stat st {};
        const auto* ruta = carpeta.getFullPathName().toRawUTF8();
        return ::stat (ruta, &st) == 0 && S_ISDIR (st.st_mode) && ::access (ruta, W_OK | X_OK) == 0;
    }

    // JUCE scales its windows where GNOME's settings or the screen's own resolution say so, but reads
    // GNOME's only once a window manager has published the screen's work area; other desktops say it
    // in the environment or in the text resolution they give X clients. Decided here, before the
    // window opens, the scale is the same with any window manager or none, and the whole window is
    // drawn at it, so its texts and lines stay sharp.
    void seguirEscalaDelEscritorio()
    {
        auto& escritorio = juce::Desktop::getInstance();
        const auto* principal = escritorio.getDisplays().getPrimaryDisplay();
        const auto propia = principal != nullptr ? principal->scale : 1.0;
        const auto gnome = factorDeGnome();

        const auto pedida = gnome > 0 ? (double) gnome
                          : ! juce::approximatelyEqual (propia, 1.0) ? propia
                          : escalaPedida (juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}),
                                          juce::SystemStats::getEnvironmentVariable ("QT_SCALE_FACTOR", {}),
                                          resolucionDelEscritorio());

        escritorio.setGlobalScaleFactor ((float) (pedida / propia));
    }

    // The window at its size, capped to the part of the main screen the panels leave, its frame
    // included, and centred there; its limits are kept for its content, without the frame. The
    // window manager is asked for the frame before the window is shown: a size corrected after the
    // window is up races the window manager's own placing.
    // Gives where the frame's top left corner is to go, in the screen's own pixels, when a window
    // manager runs.
    std::optional<juce::Point<int>> colocarCentrada (juce::DocumentWindow& marco)
    {
        const auto* principal = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

        if (principal == nullptr)
            return {};

        // In the screen's own pixels, as the window manager counts.
        const GestorVentanas gestor;
        const auto escala = principal->scale;
        const auto publicada = gestor.areaDeTrabajo();
        const auto area = publicada.isEmpty() ? (principal->totalArea.toDouble() * escala).toNearestInt() : publicada;
        const auto bordes = gestor.marcoDe ((unsigned long) (juce::pointer_sized_uint) marco.getWindowHandle(), 500);
        const auto logico = [escala] (int pixeles) { return juce::roundToInt (pixeles / escala); };
        const auto enteros = [escala] (int pixeles) { return (int) std::floor (pixeles / escala); };

        // JUCE gives the window manager the limits less the frame, as limits of the whole window; the
        // window's own are its content's.
        if (auto* limites = marco.getConstrainer())
            marco.setResizeLimits (limites->getMinimumWidth() + logico (bordes.getLeftAndRight()), limites->getMinimumHeight() + logico (bordes.getTopAndBottom()),
                                   limites->getMaximumWidth() + logico (bordes.getLeftAndRight()), limites->getMaximumHeight() + logico (bordes.getTopAndBottom()));

        const auto ancho = juce::jmin (marco.getWidth(), enteros (area.getWidth() - bordes.getLeftAndRight()));
        const auto alto = juce::jmin (marco.getHeight(), enteros (area.getHeight() - bordes.getTopAndBottom()));
        const auto conMarco = area.withSizeKeepingCentre (juce::roundToInt (ancho * escala) + bordes.getLeftAndRight(),
                                                          juce::roundToInt (alto * escala) + bordes.getTopAndBottom());

        // JUCE gives the X server the frame's place for the window's once it knows the frame, which
        // it reads as it passes a place on: the first place, the frame's own, makes it read the frame
        // now announced, and the second is the window's.
        marco.setBounds (logico (conMarco.getX()), logico (conMarco.getY()), ancho, alto);
        marco.setBounds (logico (conMarco.getX() + bordes.getLeft()), logico (conMarco.getY() + bordes.getTop()), ancho, alto);

        return gestor.hay() ? std::optional<juce::Point<int>> (conMarco.getPosition()) : std::nullopt;
    }

    // A window manager under load may map the window before it has taken the place asked for, and
    // put the window itself where its frame was to go. Once the window is mapped and its frame
    // known, the frame is asked, once, to go where it was meant to.
    class Asentamiento : public juce::Timer
    {
    public:
        Asentamiento (juce::Component& v, juce::Point<int> e) : ventana (&v), esquina (e) { startTimer (20); }

    private:
        void timerCallback() override
        {
            if (ventana == nullptr || juce::Time::getMillisecondCounter() > fin)
            {
                stopTimer();
                return;
            }

            const auto id = (unsigned long) (juce::pointer_sized_uint) ventana->getWindowHandle();

            if (const auto ahora = gestor.esquinaDelMarco (id))
            {
                stopTimer();

                if (std::abs (ahora->x - esquina.x) > 1 || std::abs (ahora->y - esquina.y) > 1)
                    gestor.moverMarco (id, esquina);
            }
        }

        juce::Component::SafePointer<juce::Component> ventana;
        const juce::Point<int> esquina;
        const GestorVentanas gestor;
        const juce::uint32 fin = juce::Time::getMillisecondCounter() + 5000;
    };
}

const juce::String App::getApplicationName()
{
    return "Quorvel";
}

const juce::String App::getApplicationVersion()
{
    return gestor::versionPrograma;
}

bool App::moreThanOneInstanceAllowed()
{
    return true;
}

void App::initialise (const juce::String& lineaDeComandos)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);

    const auto opciones = leerOpciones (lineaDeComandos);

    if (! opciones.hayCatalogo && ! opciones.hayCaptura && autoinstalar())
    {
        quit();
        return;
    }

    const auto captura = juce::File::getCurrentWorkingDirectory().getChildFile (opciones.archivoCaptura);

    // A screenshot that could never be written is said at once, instead of after a check.
    if (opciones.hayCaptura && ! carpetaEscribible (captura.getParentDirectory()))
    {
        std::cerr << "No se puede escribir " << captura.getFullPathName() << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // A screenshot follows the first check, and without a home folder no check runs.
    if (opciones.hayCaptura && gestor::carpetaPersonal() == juce::File())
    {
        std::cerr << "No hay carpeta personal" << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    seguirEscalaDelEscritorio();

    struct Marco : public juce::DocumentWindow
    {
        // The window itself is no stop of the keyboard's: given the focus, it hands it to the first button.
        Marco() : juce::DocumentWindow ("Quorvel", col::fondo, juce::DocumentWindow::allButtons, true)
        {
            setWantsKeyboardFocus (false);
        }
        ~Marco() override = default;

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

        // Another manager of the account may have installed while this window was behind.
        void activeWindowStatusChanged() override
        {
            juce::DocumentWindow::activeWindowStatusChanged();

            if (auto* ventana = dynamic_cast<Ventana*> (getContentComponent()); ventana != nullptr && isActiveWindow())
                ventana->activada();
        }

        // JUCE leaves a window with the system's title bar to the window manager without saying it
        // may be resized: no size limits, no resize function. Said, the window manager resizes and
        // maximises it within the limits.
        int getDesktopWindowStyleFlags() const override
        {
            return juce::DocumentWindow::getDesktopWindowStyleFlags() | juce::ComponentPeer::windowIsResizable;
        }

        // A window manager holds the window to the limits it was given; without one, a size asked for
        // from outside reaches the window unchecked. JUCE does not pass a size back to the X server
        // while it handles the server's own notice of a new size, so the correction waits for the
        // next turn. Under a window manager it would race the manager's placing of the new window.
        // JUCE also hides the resize corner beside the system's title bar; it shows here.
        void resized() override
        {
            juce::DocumentWindow::resized();

            if (resizableCorner != nullptr)
                resizableCorner->setVisible (! isFullScreen());

            auto* limites = getConstrainer();

            if (limites != nullptr && (getWidth() < limites->getMinimumWidth() || getWidth() > limites->getMaximumWidth()
                                       || getHeight() < limites->getMinimumHeight() || getHeight() > limites->getMaximumHeight())
                && ! GestorVentanas().hay())
                juce::MessageManager::callAsync ([ventana = juce::Component::SafePointer<Marco> (this)]
                {
                    if (ventana != nullptr)
                        ventana->setBoundsConstrained (ventana->getBounds());
                });
        }
    };

    marco = std::make_unique<Marco>();
    marco->setUsingNativeTitleBar (true);

    auto ventana = std::make_unique<Ventana> (opciones.rutaCatalogo);

    if (opciones.hayCaptura)
        ventana->capturarEn (captura);

    marco->setContentOwned (ventana.release(), true);
    marco->setResizable (true, true);
    marco->setResizeLimits (380, 480, 4000, 3000);
    const auto esquina = colocarCentrada (*marco);

    // Given before the window is placed, the icon made openbox take the place asked for as the
    // window's own instead of its frame's, a frame's width and title off centre.
    marco->setIcon (iconoDelPrograma());
    marco->setVisible (true);

    if (esquina)
        asentamiento = std::make_unique<Asentamiento> (*marco, *esquina);
}

void App::shutdown()
{
    asentamiento = nullptr;
    marco = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

bool App::autoinstalar()
{
    // Without a home folder there is no place of the user's to put the program in; the window says so.
    const auto hogar = gestor::carpetaPersonal();

    if (hogar == juce::File())
        return false;

    return colocarEnCarpetaDeUsuario (juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                      gestor::carpetaDatos (hogar), gestor::carpetaEscritorio (hogar), iconoEnPng());
}
