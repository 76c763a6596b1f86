#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/display/BitmapData.h"
#include "engine/display/Event.h"
#include "engine/display/MovieClip.h"
#include "engine/tween/Tween.h"

namespace pugi {
class xml_node;
}

// One `image` of the promotion feed, taken whole: a missing attribute reads as empty text.
struct FeedImage {
    std::string ID;
    std::string URL;
    std::string LINK;
    bool hasID = false;
};

// The feed's DELAY text as a whole number of seconds: white space around it ignored, an optional
// sign with decimal digits, fraction and exponent, or a hexadecimal number after "0x"; anything
// else (and infinity) gives 0. Cut toward zero and wrapped to 32 bits, signed.
int32_t feedWholeNumber(const std::string& text);

// The promotion panel: fetches the promotion feed, loads the pictures of its big ads and mini
// ads, and slides in over the game from the left edge to show one big ad at a time.
//
// The art gives it the children bg, openBtn, closeBtn (a clip with frames), and container,
// which holds ad (the picture's holder); the panel finds them by name when it is set up.
class BigAdContainerHolder_133 : public engine::MovieClip {
public:
    using ImageHandler = std::function<void(engine::BitmapDataPtr pixels)>;

    BigAdContainerHolder_133();

    // ---- Feed
    bool isOnline = false;
    bool isInit = false;
    std::string XML_URL;
    uint64_t _loader = 0;  // the feed request in hand; 0 when none

    // ---- Big ads
    int32_t _counter = 0;
    int32_t _next = 0;
    int32_t _total = 0;
    std::optional<std::string> _text;
    std::vector<FeedImage> _images;
    std::vector<engine::BitmapDataPtr> _loaders;

    // ---- Mini ads
    int32_t _counterMiniAd = 0;
    bool mMiniAdsActive = false;
    int32_t _totalMiniAd = 0;
    std::vector<FeedImage> _imagesMiniAd;
    std::vector<engine::BitmapDataPtr> _loadersMiniAd;
    bool mMiniAdsReady = false;
    int32_t _delayMiniAds = 0;

    // The slide started last, while it runs. Held weakly: the slide holds the panel, and a
    // finished slide must not keep the panel alive.
    std::weak_ptr<engine::Tween> mTween;

    // Where randomNumber draws from; tests seed it.
    static std::mt19937 randomEngine;

    // Feed
    void onFirstFrame();
    void initAD();
    void Complete(const std::string& body);
    void errorHandler(const std::string& error);
    double randomNumber(double min = 1, double max = 21);

    // Images
    void LoadImages();
    void LoadMiniAdsImages();
    ImageHandler ImageLoaded(int32_t i);
    ImageHandler ImageMiniAdLoaded(int32_t i);
    void errorHandlerImages(const std::string& error);

    // Panel
    void SetupImage();
    void SetImage(int32_t i);
    void ChangeImage();
    void MouseClickHandler(engine::Event& click);
    void initContainer();
    void Open(engine::Event& click);
    void Close(engine::Event& click);

    static constexpr double kSlideSeconds = 0.3;
    static constexpr double kPictureWidth = 450;
    static constexpr double kPictureHeight = 350;

private:
    // One list of the feed (big ads or mini ads) as the feed reader and the loader see it.
    struct ListRefs {
        std::vector<FeedImage>& images;
        int32_t& total;
        std::vector<engine::BitmapDataPtr>& loaders;
        int32_t& counter;
        uint64_t& batch;
    };
    ListRefs bigAds();
    ListRefs miniAds();

    void readFeed(const pugi::xml_node& root);
    void readBigAds(const pugi::xml_node& ad);
    void readMiniAds(const pugi::xml_node& ad);
    static void fillList(const pugi::xml_node& cat, ListRefs list);
    void startBatch(ListRefs list, const std::function<ImageHandler(int32_t)>& handlerFor);
    // Stores an arrival of the list's current batch; true when it completes the batch.
    static bool arrive(ListRefs list, uint64_t batch, int32_t i, engine::BitmapDataPtr pixels);

    std::shared_ptr<engine::Container> imageHolder() const;
    engine::DisplayObjectPtr part(const std::string& childName) const;
    void removeShownView();
    void slideTo(double target);
    // A listener that calls one of our click handlers while the panel lives.
    engine::EventDispatcher::Handler clickHandler(
        void (BigAdContainerHolder_133::*method)(engine::Event&));

    // Every fetch and every image batch gets a number, so that the late answer of an earlier
    // one is told apart and ignored: the newest fetch and the newest batch decide.
    uint64_t _feedGeneration = 0;
    uint64_t _batch = 0;
    uint64_t _batchMiniAd = 0;
};
