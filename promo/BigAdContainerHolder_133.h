#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/BitmapData.h"
#include "engine/display/Event.h"
#include "engine/display/MovieClip.h"
#include "engine/tween/Tween.h"
#include "promo/FeedImage.h"
#include "promo/FeedReader.h"
#include "promo/ImageBatches.h"

namespace engine {
class Http;
}

// The promotion panel: fetches the promotion feed, has the pictures of its big ads and mini
// ads loaded, and slides in over the game from the left edge to show one big ad at a time.
// The feed is read by FeedReader and the pictures come in ImageBatches; the lists they fill
// are the panel's own fields, which the mini-ad tiles read.
//
// The art gives it the children bg, openBtn, closeBtn (a clip with frames), and container,
// which holds ad (the picture's holder); the panel finds them by name when it is set up.
class BigAdContainerHolder_133 : public engine::MovieClip {
public:
    using ImageHandler = ImageBatches::Arrival;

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

    // Feed
    void onFirstFrame();
    void initAD();
    void Complete(const std::string& body);
    void errorHandler(const std::string& error);
    // From the game's RandomSource, which tests seed.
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

    // Pictures being fetched for both lists now, each once.
    size_t picturesFetching() const { return batches_->fetching(); }

    static constexpr double kSlideSeconds = 0.3;
    static constexpr double kPictureWidth = 450;
    static constexpr double kPictureHeight = 350;

private:
    static FeedReader feedReader();
    // Cancels the fetch in hand and the pictures still on their way: a new fetch supersedes
    // them, and only the newest may hold connections.
    void dropFetches();
    void applyFeed(const FeedReader::Feed& feed);
    void startBatch(ImageBatches::List list, const std::vector<FeedImage>& entries,
                    const std::function<ImageHandler(int32_t)>& handlerFor);
    ImageHandler arrival(ImageBatches::List list, int32_t i,
                         void (BigAdContainerHolder_133::*done)());
    void miniAdsComplete();

    std::shared_ptr<engine::Container> imageHolder() const;
    engine::DisplayObjectPtr part(const std::string& childName) const;
    void removeShownView();
    void slideTo(double target);
    void placeLeftEdge() const;

    std::shared_ptr<ImageBatches> batches_;
    engine::Http* loaderHttp_ = nullptr;  // the service that _loader was started on
};
