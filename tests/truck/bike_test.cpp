#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "TruckWorld.h"

namespace {

class Tune : public TruckWorld {};

// Terrain: flat to x = 10, then a slope of `deg` up to the right for `len` metres, then flat.
void slope(Tune& t, double deg, double len) {
    const double a = deg * M_PI / 180;
    const double x0 = 10, y0 = TruckWorld::kGroundTop;
    const double cx = x0 + std::cos(a) * len / 2, cy = y0 - std::sin(a) * len / 2;
    // box of half length len/2, thickness 0.5, centred below the surface line
    t.addStatic("terrain", b2Vec2(float(cx + std::sin(a) * 0.5), float(cy + std::cos(a) * 0.5)), float(len / 2), 0.5f, false, -a);
    const double xe = x0 + std::cos(a) * len, ye = y0 - std::sin(a) * len;
    t.addStatic("terrain", b2Vec2(float(xe + 20), float(ye + 0.5)), 20, 0.5f);
}

TEST_F(Tune, Numbers) {
    for (int n = 0; n < 5; ++n) {
        for (double deg : {0.0, 25.0, 30.0, 35.0}) {
            TearDown(); SetUp();
            if (deg > 0) slope(*this, deg, 14);
            Bike& b = makeTruck(n, -15);
            settle(10);
            double mass = 0;
            for (b2Body* x = world_->GetBodyList(); x; x = x->GetNext()) mass += x->GetMass();
            double vmax = 0, pitchMin = 0, pitchMax = 0; int reach = -1;
            double top = std::min(kTopSpeed[n], 47.12) * b.frontWheel->GetFixtureList()->GetShape()->m_radius;
            double ybest = 1e9; bool flipped = false;
            for (int i = 0; i < 150; ++i) {
                frame(true);
                double v = b.bodyB->GetLinearVelocity().Length();
                vmax = std::max(vmax, v);
                if (reach < 0 && deg == 0 && v > 0.9 * top) reach = i;
                double p = b.bodyB->GetAngle() * 180 / M_PI;
                pitchMin = std::min(pitchMin, p); pitchMax = std::max(pitchMax, p);
                ybest = std::min(ybest, (double)b.bodyB->GetPosition().y);
                if (std::fabs(p) > 120) flipped = true;
            }
            std::printf("truck %d slope %2.0f: mass %.1f top %.1f vmax %.1f reach90 %d pitch %.0f..%.0f x %.1f y %.1f lives %.0f%s\n",
                n, deg, mass, top, vmax, reach, pitchMin, pitchMax, b.bodyB->GetPosition().x, ybest, b.life, flipped ? " FLIPPED" : "");
        }
    }
}

TEST_F(Tune, Debug) {
    int n = std::getenv("TRUCK") ? std::atoi(std::getenv("TRUCK")) : 3;
    Bike& b = makeTruck(n, -15);
    for (int i = 0; i < 60; ++i) {
        frame(i >= 10);
        std::printf("%d x %.2f y %.2f a %.1f v %.2f,%.2f w %.1f %.1f slide %.3f %.3f\n", i, b.bodyB->GetPosition().x, b.bodyB->GetPosition().y,
            b.bodyB->GetAngle() * 57.3, b.bodyB->GetLinearVelocity().x, b.bodyB->GetLinearVelocity().y,
            b.backWheel->GetAngularVelocity(), b.frontWheel->GetAngularVelocity(),
            b.jointRoataSpate->GetJointTranslation(), b.jointRoataFata->GetJointTranslation());
    }
}

TEST_F(Tune, Sag) {
    for (int n = 0; n < 5; ++n) {
        TearDown(); SetUp();
        Bike& b = makeTruck(n, -15);
        double m = 0; for (b2Body* x = world_->GetBodyList(); x; x = x->GetNext()) if (x->GetType()==b2_dynamicBody) std::printf("[%s %.3f] ", clipOf(x).name.c_str(), x->GetMass());
        std::printf("\n");
        for (int i = 0; i < 300; ++i) {
            frame();
            if (i % 5 == 0 && i > 200) std::printf("truck %d frame %d slide %.3f %.3f y %.3f\n", n, i, b.jointRoataSpate->GetJointTranslation(), b.jointRoataFata->GetJointTranslation(), b.bodyB->GetPosition().y);
        }
        (void)m;
    }
}

// A ground line through the points, as a chain of thin boxes named "terrain".
void line(Tune& t, const std::vector<b2Vec2>& p) {
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        b2Vec2 a = p[i], b = p[i + 1], d = b - a;
        float len = d.Length();
        float ang = std::atan2(d.y, d.x);
        b2Vec2 n(-d.y / len, d.x / len);  // points down for a left-to-right line
        if (n.y < 0) n = -n;
        b2Vec2 c = 0.5f * (a + b) + 0.25f * n;
        t.addStatic("terrain", c, len / 2 + 0.02f, 0.25f, false, ang);
    }
}

// flat, ease up into `deg`, straight, ease back to level, flat top. Returns x of the top start.
float hill(Tune& t, double deg, double straight, std::vector<b2Vec2>& p) {
    b2Vec2 at(-40, TruckWorld::kGroundTop);
    p.push_back(at);
    at.x = 0; p.push_back(at);
    auto turn = [&](double from, double to, double len) {
        int k = 8;
        for (int i = 1; i <= k; ++i) {
            double a = (from + (to - from) * (i - 0.5) / k) * M_PI / 180;
            at += b2Vec2(float(std::cos(a) * len / k), float(-std::sin(a) * len / k));
            p.push_back(at);
        }
    };
    turn(0, deg, 5);
    at += b2Vec2(float(std::cos(deg * M_PI / 180) * straight), float(-std::sin(deg * M_PI / 180) * straight));
    p.push_back(at);
    turn(deg, 0, 5);
    float top = at.x;
    at.x += 60; p.push_back(at);
    return top;
}

TEST_F(Tune, Eval) {
    for (int n = 0; n < 5; ++n) {
        std::printf("truck %d:", n);
        // flat launch
        {
            TearDown(); SetUp();
            Bike& b = makeTruck(n, -15);
            settle(10);
            double pmin = 0, pmax = 0; int reach = -1;
            double top = std::min(kTopSpeed[n], 47.12) * b.frontWheel->GetFixtureList()->GetShape()->m_radius;
            for (int i = 0; i < 120; ++i) {
                frame(true);
                double p = b.bodyB->GetAngle() * 180 / M_PI;
                pmin = std::min(pmin, p); pmax = std::max(pmax, p);
                if (reach < 0 && b.bodyB->GetLinearVelocity().x > 0.9 * top) reach = i;
            }
            double mass = 0;
            for (b2Body* x = world_->GetBodyList(); x; x = x->GetNext()) mass += x->GetMass();
            std::printf(" m %.1f top %.1f reach %d pitch %.0f..%.0f |", mass, top, reach, pmin, pmax);
        }
        for (double deg : {25.0, 30.0, 35.0}) {
            TearDown(); SetUp();
            world_->DestroyBody(ground_);
            std::vector<b2Vec2> p;
            float topX = hill(*this, deg, 8, p);
            line(*this, p);
            Bike& b = makeTruck(n, -12);
            settle(10);
            double pmin = 0; int at = -1;
            for (int i = 0; i < 300; ++i) {
                frame(true);
                pmin = std::min(pmin, (double)b.bodyB->GetAngle() * 180 / M_PI);
                if (b.bodyB->GetPosition().x > topX + 3) { at = i; break; }
                if (std::fabs(b.bodyB->GetAngle()) > 2) break;
            }
            std::printf(" %2.0f: %s %d p%.0f l%.0f", deg, at >= 0 ? "ok" : "FAIL", at, pmin, b.life);
        }
        std::printf(" |");
        // a crest taken flat out, then drops from a level lip
        for (double drop : {-1.0, 1.0, 2.5}) {
            const bool kicker = drop < 0;
            drop = std::fabs(drop);
            TearDown(); SetUp();
            world_->DestroyBody(ground_);
            std::vector<b2Vec2> p;
            b2Vec2 at(-40, kGroundTop);
            p.push_back(at); at.x = 0; p.push_back(at);
            if (kicker) {
                auto turn = [&](double from, double to, double len) {
                    for (int i = 1; i <= 8; ++i) {
                        double a = (from + (to - from) * (i - 0.5) / 8) * M_PI / 180;
                        at += b2Vec2(float(std::cos(a) * len / 8), float(-std::sin(a) * len / 8));
                        p.push_back(at);
                    }
                };
                turn(0, 20, 5);
                at += b2Vec2(float(std::cos(0.349) * 3), float(-std::sin(0.349) * 3)); p.push_back(at);
                turn(20, -20, 5);
                at += b2Vec2(float(std::cos(0.349) * 4), float(std::sin(0.349) * 4)); p.push_back(at);
                turn(-20, 0, 5);
                at.x += 200; p.push_back(at);
                line(*this, p);
                at.x = 0;
            } else {
                line(*this, p);
                std::vector<b2Vec2> q;
                q.push_back(b2Vec2(at.x - 1, float(at.y + drop))); q.push_back(b2Vec2(at.x + 200, float(at.y + drop)));
                line(*this, q);
            }
            Bike& b = makeTruck(n, -25);
            settle(10);
            double pmin = 0, pmax = 0; bool air = false; double landPitch = 0; int airFrames = 0;
            for (int i = 0; i < 200; ++i) {
                frame(true);
                double pp = b.bodyB->GetAngle() * 180 / M_PI;
                if (std::getenv("TRACE") && std::atoi(std::getenv("TRACE")) == n && std::fabs(drop - std::atof(std::getenv("DROP"))) < 0.01 && b.bodyB->GetPosition().x > at.x - 3)
                    std::printf("\n   %d x %.2f y %.2f a %.1f v %.1f,%.1f w %.1f slides %.3f %.3f ", i, b.bodyB->GetPosition().x, b.bodyB->GetPosition().y, pp, b.bodyB->GetLinearVelocity().x, b.bodyB->GetLinearVelocity().y, b.bodyB->GetAngularVelocity(), b.jointRoataSpate->GetJointTranslation(), b.jointRoataFata->GetJointTranslation());
                if (b.bodyB->GetPosition().x > at.x) { pmin = std::min(pmin, pp); pmax = std::max(pmax, pp); }
                bool touching = false;
                for (b2ContactEdge* e = b.frontWheel->GetContactList(); e; e = e->next) if (e->contact->IsTouching()) touching = true;
                for (b2ContactEdge* e = b.backWheel->GetContactList(); e; e = e->next) if (e->contact->IsTouching()) touching = true;
                if (b.bodyB->GetPosition().x > at.x && !touching) { air = true; ++airFrames; }
                if (air && touching && landPitch == 0) landPitch = pp + 0.001;
            }
            std::printf(" %s%.1f: air %d land %.0f pitch %.0f..%.0f lives %.0f%s", kicker ? "crest" : "drop", drop, airFrames, landPitch, pmin, pmax, b.life,
                        std::fabs(b.bodyB->GetAngle()) > 1.5 ? " FLIPPED" : "");
        }
        std::printf("\n");
    }
}

}  // namespace
